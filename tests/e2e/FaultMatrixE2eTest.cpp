// The module against servers that misbehave: one table of faults, each
// with the result it must give, what it may write, and how long it may take.
#include <stdio.h>

#include <vector>

#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/Footprint.h"

namespace e2e {
namespace {

enum class Outcome { Success, ConnectionFailure, InvalidAnswer, ServerMessage };

struct Fault {
  const char* name;
  const char* setup;      // a control call made first, or null
  const char* login;
  const char* password;
  Outcome outcome;
  double money;           // Success: the balance
  const char* tariff;     // Success: the tariff (UTF-8), or null: not compared
  long long code;         // ConnectionFailure: the code in the text, or 0: any
  double minSeconds, maxSeconds;
  bool deadline = false;  // runs into the 60-second limit of a check
  uint32_t errorCapacity = 1024;
  long long requestsOn9001 = -1;  // when >= 0: requests the card server may see
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

constexpr auto Ok = Outcome::Success;
constexpr auto Failure = Outcome::ConnectionFailure;

// The tariffs of the card accounts whose values are XML text.
const char* const FamilyTariff =
    u8"\u0421\u0435\u043c\u044c\u044f & \u0434\u0440\u0443\u0437\u044c\u044f <VIP> "
    u8"\u042f\u042f \"'";
const char* const CallsTariff = u8"\u0417\u0432\u043e\u043d\u043a\u0438 & SMS \u21161";

const Fault Faults[] = {
    // First: Wine's WinINet keeps a resolved address for about a minute, so
    // the name must not have been looked up before in this process.
    {"hostDoesNotResolve", "/hosts?name=billing.vorn.example&addr=none", "load0001", "pw0001",
     Failure, 0, nullptr, 0, 0, 3},
    {"connectionRefused", "/listen?port=80&on=0", "load0001", "pw0001", Failure, 0, nullptr, 0,
     0, 3},
    {"hangBeforeStatusLine", nullptr, "hang_status", "x", Failure, 0, nullptr, 0, 0, 15},
    // A body that ends before its Content-Length is a failure, however it ends.
    {"hangHalfwayThroughBody", nullptr, "hang_body", "x", Failure, 0, nullptr, 0, 0, 15},
    {"closeHalfwayThroughBody", nullptr, "close_mid", "x", Failure, 0, nullptr, 12031, 0, 3},
    {"cutAfterTheCodeByClose", nullptr, "cut_code_close", "x", Failure, 0, nullptr, 12031, 0, 3},
    {"cutAfterTheCodeByReset", nullptr, "cut_code_reset", "x", Failure, 0, nullptr, 0, 0, 3},
    {"cutInsideAValue", nullptr, "cut_in_value", "x", Failure, 0, nullptr, 12031, 0, 3},
    // The card information cut mid-way: no sign-off follows.
    {"cardReplyCutMidway", nullptr, "5556000001", "x", Failure, 0, nullptr, 12031, 0, 3, false,
     1024, 3},
    {"status301", nullptr, "status301", "x", Failure, 0, nullptr, 0, 0, 3},
    {"status404", nullptr, "status404", "x", Failure, 0, nullptr, 0, 0, 3},
    {"status500", nullptr, "status500", "x", Failure, 0, nullptr, 0, 0, 3},
    {"status200EmptyBody", nullptr, "empty200", "x", Failure, 0, nullptr, 0, 0, 3},
    {"oneMebibyteBody", nullptr, "big1m", "x", Ok, 1048.576, nullptr, 0, 0, 10},
    {"fourMebibyteBody", nullptr, "big4m", "x", Ok, 4194.304, "4 MiB", 0, 0, 10},
    // Longer bodies are not collected: announced, they are not read at all,
    // but Wine's WinINet drains the unread body of a kept-alive reply when
    // the request is closed, which takes it some seconds for 64 MiB.
    {"body64MiBAnnounced", nullptr, "big64m", "x", Failure, 0, nullptr, 12152, 0, 10},
    {"body64MiBUnannounced", nullptr, "big64m_open", "x", Failure, 0, nullptr, 12152, 0, 5},
    {"fourByteUtf8Sequence", nullptr, "utf8_4", "x", Outcome::InvalidAnswer, 0, nullptr, 0, 0, 3},
    {"bodyCutInsideTwoByteSequence", nullptr, "utf8_cut2", "x", Outcome::InvalidAnswer, 0,
     nullptr, 0, 0, 3},
    {"codeWithoutEndTag", nullptr, "code_open", "x", Ok, 21.5, nullptr, 0, 0, 3},
    {"message64KiBIntoCapacity16", nullptr, "msg64k", "x", Outcome::ServerMessage, 0, nullptr, 0,
     0, 3, false, 16},
    {"message64KiBIntoCapacity1024", nullptr, "msg64k", "x", Outcome::ServerMessage, 0, nullptr,
     0, 0, 3, false, 1024},
    // XML text in card values is decoded; the web form's text stands as sent.
    {"cardValuesAsXmlText", nullptr, "5554000001", "x", Ok, 12.5, FamilyTariff, 0, 0, 3},
    {"phoneTariffAsXmlText", nullptr, "5554000003", "x", Ok, 33.5, CallsTariff, 0, 0, 3},
    {"webFormTextNotDecoded", nullptr, "amp_web", "x", Ok, 3, "A &amp; B &lt; &#1071;", 0, 0, 3},
    {"expiredCertificate", "/tls?port=9001&cert=expired", "5550000002", "demo", Failure, 0,
     nullptr, 0, 0, 3, false, 1024, 0},
    {"certificateForAnotherName", "/tls?port=9001&cert=wrongname", "5550000002", "demo", Failure,
     0, nullptr, 0, 0, 3, false, 1024, 0},
    {"certificateOfAnUntrustedCa", "/tls?port=9001&cert=untrusted", "5550000002", "demo",
     Failure, 0, nullptr, 0, 0, 3, false, 1024, 0},
    // The 60-second limit of a whole check. Wine's WinINet keeps the receive
    // time-out that was in force at the send for every read of the reply, so
    // a byte every 9 s may carry a read up to that time-out past the limit.
    {"trickleOfABytePer400ms", nullptr, "trickle", "x", Failure, 0, nullptr, 12002, 59, 61, true},
    {"trickleOfABytePer9s", nullptr, "trickle9s", "x", Failure, 0, nullptr, 12002, 59, 71, true},
    // 100 bytes at once, then a trickle: no read may wait for more than came.
    {"burstThenTrickle", nullptr, "burst_trickle", "x", Failure, 0, nullptr, 12002, 59, 61, true},
    {"slowSignOffAfterASlowDialogue", nullptr, "5556000002", "x", Failure, 0, nullptr, 12002, 59,
     61, true},
};

// What the check gave, for the record in the test log.
void Report(const Fault& f, const CheckResult& r) {
  const std::string outcome =
      r.result ? "success, money " + std::to_string(r.money) + ", tariff " + r.tariff
               : r.error.substr(0, 200);
  printf("[ result ] %s: %.2f s, %s; peak working set %lu KiB\n", f.name, r.seconds,
         outcome.c_str(), (unsigned long)(footprint::Measure().peakWorkingSet / 1024));
}

class FaultMatrix : public SimulatorTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(FaultMatrix, EndsAsItMustWritingOnlyTheRightOutputs) {
  const Fault& f = GetParam();
  if (f.setup) {
    ASSERT_FALSE(sim::Post(f.setup).IsNull()) << f.setup;
  }
  const CheckResult r = Check(f.login, f.password, 1024, f.errorCapacity);
  Report(f, r);
  EXPECT_GE(r.seconds, f.minSeconds);
  EXPECT_LT(r.seconds, f.maxSeconds);
  switch (f.outcome) {
    case Outcome::Success:
      ExpectSuccessOnly(r);
      EXPECT_EQ(r.money, f.money);
      if (f.tariff) {
        EXPECT_EQ(r.tariff, f.tariff);
      }
      break;
    case Outcome::ConnectionFailure:
      ExpectFailureOnly(r);
      ASSERT_TRUE(IsConnectionFailure(r.error)) << r.error;
      if (f.code) {
        EXPECT_EQ(ConnectionFailureCode(r.error), f.code) << r.error;
      }
      break;
    case Outcome::InvalidAnswer:
      ExpectFailureOnly(r);
      EXPECT_EQ(r.error, InvalidAnswer());
      break;
    case Outcome::ServerMessage: {
      ExpectFailureOnly(r);
      const std::string message = sim::WebValue(f.login, "msg");
      EXPECT_EQ(r.error, message.substr(0, f.errorCapacity - 1));
      break;
    }
  }
  if (f.requestsOn9001 >= 0) {
    EXPECT_EQ(sim::Counts(9001).requests, f.requestsOn9001);
  }
}

// The rows that run into the 60-second limit, each apart, so that ctest can
// run them side by side with the rest.
std::vector<Fault> Rows(bool deadline) {
  std::vector<Fault> rows;
  for (const Fault& f : Faults)
    if (f.deadline == deadline) rows.push_back(f);
  return rows;
}

std::string RowName(const ::testing::TestParamInfo<Fault>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(Rows(false)), RowName);
INSTANTIATE_TEST_SUITE_P(Deadline, FaultMatrix, ::testing::ValuesIn(Rows(true)), RowName);

}  // namespace
}  // namespace e2e

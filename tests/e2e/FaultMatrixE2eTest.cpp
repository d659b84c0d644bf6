// The module against servers that misbehave: one table of faults, each
// with the result it must give, what it may write, and how long it may take.
#include "tests/e2e/E2eSupport.h"

namespace e2e {
namespace {

enum class Outcome { Success, ConnectionFailure, InvalidAnswer, ServerMessage };

struct Fault {
  const char* name;
  const char* setup;      // a control call made first, or null
  const char* login;
  const char* password;
  Outcome outcome;
  double money;           // on success
  double maxSeconds;
  uint32_t errorCapacity = 1024;
  long long requestsOn9001 = -1;  // when >= 0: requests the card server may see
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

const Fault Faults[] = {
    // First: Wine's WinINet keeps a resolved address for about a minute, so
    // the name must not have been looked up before in this process.
    {"hostDoesNotResolve", "/hosts?name=billing.vorn.example&addr=none", "load0001", "pw0001",
     Outcome::ConnectionFailure, 0, 3},
    {"connectionRefused", "/listen?port=80&on=0", "load0001", "pw0001",
     Outcome::ConnectionFailure, 0, 3},
    {"hangBeforeStatusLine", nullptr, "hang_status", "x", Outcome::ConnectionFailure, 0, 15},
    // A body cut short stands as read: its first half holds code 0 and money.
    {"hangHalfwayThroughBody", nullptr, "hang_body", "x", Outcome::Success, 1, 15},
    {"closeHalfwayThroughBody", nullptr, "close_mid", "x", Outcome::Success, 1, 3},
    {"status301", nullptr, "status301", "x", Outcome::ConnectionFailure, 0, 3},
    {"status404", nullptr, "status404", "x", Outcome::ConnectionFailure, 0, 3},
    {"status500", nullptr, "status500", "x", Outcome::ConnectionFailure, 0, 3},
    {"status200EmptyBody", nullptr, "empty200", "x", Outcome::ConnectionFailure, 0, 3},
    {"oneMebibyteBody", nullptr, "big1m", "x", Outcome::Success, 1048.576, 10},
    {"fourByteUtf8Sequence", nullptr, "utf8_4", "x", Outcome::InvalidAnswer, 0, 3},
    {"bodyCutInsideTwoByteSequence", nullptr, "utf8_cut2", "x", Outcome::InvalidAnswer, 0, 3},
    {"codeWithoutEndTag", nullptr, "code_open", "x", Outcome::Success, 21.5, 3},
    {"message64KiBIntoCapacity16", nullptr, "msg64k", "x", Outcome::ServerMessage, 0, 3, 16},
    {"message64KiBIntoCapacity1024", nullptr, "msg64k", "x", Outcome::ServerMessage, 0, 3, 1024},
    {"expiredCertificate", "/tls?port=9001&cert=expired", "5550000002", "demo",
     Outcome::ConnectionFailure, 0, 3, 1024, 0},
    {"certificateForAnotherName", "/tls?port=9001&cert=wrongname", "5550000002", "demo",
     Outcome::ConnectionFailure, 0, 3, 1024, 0},
    {"certificateOfAnUntrustedCa", "/tls?port=9001&cert=untrusted", "5550000002", "demo",
     Outcome::ConnectionFailure, 0, 3, 1024, 0},
};

class FaultMatrix : public SimulatorTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(FaultMatrix, EndsAsItMustWritingOnlyTheRightOutputs) {
  const Fault& f = GetParam();
  if (f.setup) {
    ASSERT_FALSE(sim::Post(f.setup).IsNull()) << f.setup;
  }
  const CheckResult r = Check(f.login, f.password, 1024, f.errorCapacity);
  EXPECT_LT(r.seconds, f.maxSeconds);
  switch (f.outcome) {
    case Outcome::Success:
      ExpectSuccessOnly(r);
      EXPECT_EQ(r.money, f.money);
      break;
    case Outcome::ConnectionFailure:
      ExpectFailureOnly(r);
      EXPECT_TRUE(IsConnectionFailure(r.error)) << r.error;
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

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(Faults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

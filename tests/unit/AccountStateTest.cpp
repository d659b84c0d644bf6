// The account-state query over the fake platform: the order of the steps,
// the step pattern, the release of every handle and what reaches the host.
#include <gtest/gtest.h>

#include "tests/unit/QuerySupport.h"

using support::Check;
using fake::ConnectionFailure;
using support::Ok;

namespace {

// Holds every field that the success test reads back. The money is written 152.40, so reading it
// as 152.4 also checks the number parsing.
const char* const GoodReply =
    "<r><code>0</code><money>152.40</money><overdraft>300</overdraft>"
    "<active>1</active><minutes>0</minutes><tarif>Home</tarif>"
    "<tarif_days>30</tarif_days><tarif_days_left>12</tarif_days_left></r>";

// The fake platform's script, call log and handles are shared by the whole process, so each test
// starts with a reset. TearDown then requires that the check closed each handle it opened, whether
// it succeeded or failed.
class AccountState : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
  void TearDown() override {
    EXPECT_TRUE(fake::OpenHandles().empty());
    // Problems()[0] is evaluated only when the expectation fails, because gtest skips the streamed
    // message otherwise. An empty list is therefore never indexed.
    EXPECT_TRUE(fake::Problems().empty()) << fake::Problems()[0];
  }
};

TEST_F(AccountState, WebFormCheckMakesExactlyTheseCallsInThisOrder) {
  fake::Script().responses.push_back(Ok(GoodReply));
  const auto out = Check("1234567", "secret");
  ASSERT_EQ(out.result, -1);
  // The fake makes the whole body available at once, so this size is both the first availability
  // answer and the length of each read. The second read, which returns 0, ends the body.
  const size_t size = strlen(GoodReply);
  // Handles are numbered in one sequence across their kinds: session1, connection2, request3.
  // Header lengths count the CRLF, so "Host: billing.vorn.example" is 6 + 20 + 2 = 28. The
  // Content-Length of 57 must equal the length given to the send. Handles close in the reverse
  // order of their opening.
  const std::vector<std::string> expected = {
      "RunWithin(60000)",  // the whole check, bounded by its limit
      "InternetOpenA(null, 0, null, null, 0) -> session1",
      "GetLastError() -> 0",
      "InternetSetOptionA(session1, 2, 10000)",
      "InternetSetOptionA(session1, 6, 10000)",
      "InternetSetOptionA(session1, 5, 10000)",
      "InternetConnectA(session1, \"billing.vorn.example\", 80, null, null, 3, 0, 0)"
      " -> connection2",
      "GetLastError() -> 0",
      "HttpOpenRequestA(connection2, \"POST\", \"/v2/VORNOnLine/v2/get_card_info.asp\","
      " \"HTTP/1.0\", null, null, 0x84400000, 0) -> request3",
      "GetLastError() -> 0",
      "HttpAddRequestHeadersA(request3, \"Host: billing.vorn.example\\r\\n\", 28,"
      " 0x20000000)",
      "HttpAddRequestHeadersA(request3, \"Content-Type: "
      "application/x-www-form-urlencoded\\r\\n\", 49, 0x20000000)",
      "HttpAddRequestHeadersA(request3, \"Content-Length: 57\\r\\n\", 20, 0x20000000)",
      // Each wait of the request bounded: connect, receive and send.
      "InternetSetOptionA(request3, 2, 10000)",
      "InternetSetOptionA(request3, 6, 10000)",
      "InternetSetOptionA(request3, 5, 10000)",
      "HttpSendRequestA(request3, null, 0, body, 57)",
      "GetLastError() -> 0",
      "HttpQueryInfoA(request3, 0x20000013) -> 200",
      // The head: its size asked first, then the head itself.
      "HttpQueryInfoA(request3, 0x00000016, 0) -> failed",
      "GetLastError() -> 122",
      "HttpQueryInfoA(request3, 0x00000016, " +
          std::to_string(fake::HeadOf(fake::Response()).size() + 1) + ") -> head",
      "InternetSetOptionA(request3, 6, 10000)",
      "InternetQueryDataAvailable(request3, 0, 0) -> " + std::to_string(size),
      "InternetSetFilePointer(request3, 0, null, 0, 0)",
      "InternetSetOptionA(request3, 6, 10000)",
      "InternetReadFile(request3, " + std::to_string(size) + ") -> " +
          std::to_string(size),
      "InternetSetOptionA(request3, 6, 10000)",
      "InternetQueryDataAvailable(request3, 0, 0) -> 0",
      "InternetSetOptionA(request3, 6, 10000)",
      "InternetReadFile(request3, " + std::to_string(size) + ") -> 0",
      "GetLastError() -> 0",
      "InternetCloseHandle(request3)",
      "InternetCloseHandle(connection2)",
      "InternetCloseHandle(session1)",
  };
  // Compares the entire log, so an added, missing or moved platform call fails here even if the
  // check's result stays the same.
  EXPECT_EQ(fake::Calls(), expected);
}

TEST_F(AccountState, SuccessWritesEveryResultAndLeavesTheErrorBuffer) {
  fake::Script().responses.push_back(Ok(GoodReply));
  const auto out = Check("1234567", "secret");
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.money, 152.4);
  EXPECT_EQ(out.overdraft, 300);
  EXPECT_EQ(out.active, 1);
  EXPECT_EQ(out.minutes, 0);
  EXPECT_STREQ(out.tariff, "Home");
  // "Home" fills bytes 0 to 3 and its terminator byte 4. Byte 5 must still hold the pre-filled
  // sentinel, which shows that nothing is written past the terminator.
  EXPECT_EQ(out.tariff[5], support::Sentinel);
  EXPECT_EQ(out.tariffDays, 30);
  EXPECT_EQ(out.tariffDaysLeft, 12);
  EXPECT_TRUE(out.ErrorUntouched());
}

TEST_F(AccountState, EmptyTariffIsOneZeroByte) {
  // With a code of 0 alone the reply still counts as a success, and the values it lacks are
  // written as empty or 0.
  fake::Script().responses.push_back(Ok("<code>0</code>"));
  const auto out = Check("1234567", "secret");
  ASSERT_EQ(out.result, -1);
  EXPECT_EQ(out.tariff[0], '\0');
  EXPECT_EQ(out.tariff[1], support::Sentinel);
  EXPECT_EQ(out.tariffDays, 0);  // written although the reply had none
}

// One way for a web-form check to fail, and what the host must then be told. The script is a plain
// function pointer, so the lambdas in the table cannot capture anything.
struct NetworkFailure {
  const char* name;
  void (*script)(fake::ScriptData&);
  uint32_t code;            // in the host's error text
  // Counts attempts, so a connection that fails to open still counts as 1. It is 0 when the
  // session itself could not be opened.
  int connectsExpected;     // InternetConnectA calls made
};

void PrintTo(const NetworkFailure& c, std::ostream* os) { *os << c.name; }

// The fail... fields hold the zero-based index of the call to fail, so 0 means the first one. The
// code expected in each row is the one the platform or the module's own limits give for that step.
const NetworkFailure NetworkFailures[] = {
    {"session", [](fake::ScriptData& s) { s.failOpenSession = 0; s.openError = 12001; },
     12001, 0},
    {"connection", [](fake::ScriptData& s) { s.failConnect = 0; s.openError = 12007; },
     12007, 1},
    {"request", [](fake::ScriptData& s) { s.failOpenRequest = 0; s.openError = 12005; },
     12005, 1},
    {"send", [](fake::ScriptData& s) { s.responses.push_back(support::SendFails(12029)); },
     12029, 1},
    {"status404", [](fake::ScriptData& s) { s.responses.push_back(support::Status(404)); },
     0, 1},
    {"status500WithCode", [](fake::ScriptData& s) {
       // Sets the code that GetLastError gives after calls that succeed. A bad status has no error
       // of its own, so this code reaches the host's text: 183 here, 0 in the row above.
       s.successError = 183;
       s.responses.push_back(support::Status(500));
     }, 183, 1},
    {"statusUnreadable", [](fake::ScriptData& s) {
       fake::Response r = Ok("<code>0</code>");
       r.statusQueryFails = true;
       r.statusError = 12150;
       s.responses.push_back(r);
     }, 12150, 1},
    {"availabilityFails", [](fake::ScriptData& s) {
       fake::Response r = Ok("<code>0</code>");
       r.availableFails = true;
       s.responses.push_back(r);
     }, 12030, 1},
    // A reply cut after its code is no success with a balance of 0.
    {"readFailsAfterTheCode", [](fake::ScriptData& s) {
       // 14 is the length of "<code>0</code>", so the data received before the failure already
       // looks like a success. The read error must still win over it.
       s.responses.push_back(
           support::ReadFails("<code>0</code><money>152.40</money>", 14, 1, 12031));
     }, 12031, 1},
    {"bodyShorterThanAnnounced", [](fake::ScriptData& s) {
       // The body has 14 bytes of the announced 200. It ends without a read error, so the missing
       // bytes are noticed by comparing the lengths.
       s.responses.push_back(support::Announcing("<code>0</code>", 200));
     }, 12031, 1},
    {"bodyAnnouncedBeyondTheLimit", [](fake::ScriptData& s) {
       // Announces 64 MiB but holds 14 bytes. The code differs from that of a short body in the
       // row above, so the announced length must be refused before the body is read to its end.
       s.responses.push_back(support::Announcing("<code>0</code>", 64 << 20));
     }, 12152, 1},
    {"bodyBeyondTheLimit", [](fake::ScriptData& s) {
       // The body is 4,194,304 spaces and 14 bytes of code. Nothing announces its length, so the
       // limit has to be applied to the bytes as they arrive.
       s.responses.push_back(Ok("<code>0</code>" + std::string(4 << 20, ' ')));
     }, 12152, 1},
    // A byte every 0.4 s: the check gives up at 60 s.
    {"trickleBeyondTheTimeLimit", [](fake::ScriptData& s) {
       // The 264 bytes would need at least 264 x 0.4 = 105.6 s. Each single wait stays far below
       // its own 10 s, so the limit on the whole check is what must stop it.
       fake::Response r = Ok("<code>0</code>" + std::string(250, ' '));
       r.firstAvailable = 1;
       r.readMs = 400;
       s.responses.push_back(r);
     }, 12002, 1},
    {"sendEndingPastTheTimeLimit", [](fake::ScriptData& s) {
       fake::Response r = Ok("<code>0</code>");
       // The send succeeds but uses up the full 60000 ms, so reaching the limit exactly already
       // counts as being out of time.
       r.sendMs = 60000;
       s.responses.push_back(r);
     }, 12002, 1},
};

class AccountStateFailure : public ::testing::TestWithParam<NetworkFailure> {
 protected:
  void SetUp() override { fake::Reset(); }
};

TEST_P(AccountStateFailure, WritesOnlyTheConnectionFailureText) {
  // Runs after the reset in SetUp, which would otherwise wipe the script.
  GetParam().script(fake::Script());
  const auto out = Check("1234567", "secret");
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(std::string(out.error), ConnectionFailure(GetParam().code));
  // The byte at strlen is the terminator, and the one after it must be untouched.
  EXPECT_EQ(out.error[strlen(out.error) + 1], support::Sentinel);
  EXPECT_TRUE(out.ValuesUntouched());
  EXPECT_EQ(fake::CallsStartingWith("InternetConnectA").size(),
            static_cast<size_t>(GetParam().connectsExpected));
  EXPECT_TRUE(fake::OpenHandles().empty());
  EXPECT_TRUE(fake::Problems().empty());
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, AccountStateFailure, ::testing::ValuesIn(NetworkFailures),
                         [](const auto& info) { return std::string(info.param.name); });

struct KindCase {
  const char* login;
  const char* host;
  uint16_t port;
  uint32_t flags;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << (c.login[0] ? c.login : "empty"); }

class AccountKindRow : public ::testing::TestWithParam<KindCase> {};

TEST_P(AccountKindRow, LoginLengthAloneChoosesTheEndpoint) {
  fake::Reset();
  // A failing send ends the check after its first connection, so one connect is expected for the
  // card service too. A failed send is not listed in Sent().
  fake::Script().responses.push_back(support::SendFails(12002));
  Check(GetParam().login, "pw");
  ASSERT_EQ(fake::Sent().size(), 0u);
  const auto connects = fake::CallsStartingWith("InternetConnectA");
  ASSERT_EQ(connects.size(), 1u);
  EXPECT_NE(connects[0].find(std::string("\"") + GetParam().host + "\", " +
                             std::to_string(GetParam().port)),
            std::string::npos)
      << connects[0];
  char flags[16];
  // The call log writes flags as eight upper-case hex digits, so the number is put in the same
  // form before the search.
  snprintf(flags, sizeof flags, "0x%08X", GetParam().flags);
  EXPECT_NE(fake::CallsStartingWith("HttpOpenRequestA")[0].find(flags), std::string::npos);
}

// Lengths 9, 11 and 0 go to the web form and length 10 to the card service, even when the ten
// characters are not digits. The flags of the two differ in the bit 0x00800000 alone.
INSTANTIATE_TEST_SUITE_P(
    Logins, AccountKindRow,
    ::testing::Values(KindCase{"123456789", "billing.vorn.example", 80, 0x84400000},
                      KindCase{"1234567890", "cards.vorn.example", 9001, 0x84C00000},
                      KindCase{"abc&=+ -xy", "cards.vorn.example", 9001, 0x84C00000},
                      KindCase{"12345678901", "billing.vorn.example", 80, 0x84400000},
                      KindCase{"", "billing.vorn.example", 80, 0x84400000}));

TEST_F(AccountState, TheTimeLimitRunsFromTheCallOnTheWrappingClock) {
  // The 32-bit tick count passes zero 30001 ms after the start. A deadline stored as start + 60000
  // would wrap to 29999 and seem long past, so elapsed time has to come from an unsigned
  // difference.
  fake::Script().tickCount = 0xFFFFFFFFu - 30000;  // wraps half-way
  fake::Response r = Ok(GoodReply);
  r.sendMs = 30000;
  r.readMs = 6000;  // two availability queries and two reads: 54 s in all
  fake::Script().responses.push_back(r);
  const auto out = Check("1234567", "secret");
  EXPECT_EQ(out.result, -1) << out.error;
  EXPECT_EQ(out.money, 152.4);
}

// How the bounded work of a check may end besides in time: given up at the
// limit while the check goes on alone (here it succeeds, and is freed,
// before the caller goes on), or never started for want of a thread.
// Either way the host gets only the connection-failure text, and nothing
// of a check given up on: under ASan a caller that read it would read
// freed memory.
struct WorkEnd {
  const char* name;
  platform::WorkOutcome outcome;
  uint32_t error;     // the platform's reason when nothing started
  // Equals the platform's reason when there is one. A thread that did not start and left 0 as the
  // reason is reported as 8.
  uint32_t code;      // in the host's error text
  // An abandoned check still runs and opens its session, so it counts 1. Work that never started
  // makes no platform call of this kind.
  size_t sessions;    // InternetOpenA calls made
};

void PrintTo(const WorkEnd& c, std::ostream* os) { *os << c.name; }

const WorkEnd WorkEnds[] = {
    {"givenUpAtTheLimit", platform::WorkOutcome::Abandoned, 0, 12002, 1},
    {"noThreadForWantOfMemory", platform::WorkOutcome::NotStarted, 8, 8, 0},
    {"noThreadWithTheSystemsReason", platform::WorkOutcome::NotStarted, 1450, 1450, 0},
    {"noThreadAndNoReason", platform::WorkOutcome::NotStarted, 0, 8, 0},
};

// Inherits the TearDown of AccountState, so the handles of an abandoned check must be closed as
// well.
class AccountStateWork : public AccountState, public ::testing::WithParamInterface<WorkEnd> {};

TEST_P(AccountStateWork, WritesOnlyTheConnectionFailureText) {
  // The scripted reply is a good one, so untouched values show that the outcome of the work, not
  // the reply, decides what the host gets.
  fake::Script().responses.push_back(Ok(GoodReply));
  fake::Script().workOutcome = GetParam().outcome;
  fake::Script().workError = GetParam().error;
  const auto out = Check("1234567", "secret");
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(std::string(out.error), ConnectionFailure(GetParam().code));
  EXPECT_TRUE(out.ValuesUntouched());
  EXPECT_EQ(fake::CallsStartingWith("InternetOpenA").size(), GetParam().sessions);
}

INSTANTIATE_TEST_SUITE_P(Ends, AccountStateWork, ::testing::ValuesIn(WorkEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountState, WebFormOpensNoFurtherConnectionAfterTheFirst) {
  // A refusal by the server is a complete answer. The web form has no sign-off, so no second
  // connection may follow it.
  fake::Script().responses.push_back(Ok("<code>3</code><msg>no</msg>"));
  Check("1234567", "secret");
  EXPECT_EQ(fake::CallsStartingWith("InternetConnectA").size(), 1u);
}

}  // namespace

// Web-form accounts against the simulator over plain HTTP.
#include "tests/e2e/E2eSupport.h"

namespace e2e {
namespace {

class WebFormE2e : public SimulatorTest {};

// The numbers are compared exactly, without a tolerance: 152.4 must arrive as the double nearest
// to it.
TEST_F(WebFormE2e, TheExampleAccountGivesItsValues) {
  const CheckResult r = Check("1234567", "secret");
  ExpectSuccessOnly(r);
  EXPECT_EQ(r.money, 152.4);
  EXPECT_EQ(r.overdraft, 300);
  EXPECT_EQ(r.active, 1);
  EXPECT_EQ(r.minutes, 0);
  EXPECT_EQ(r.tariff, sim::WebValue("1234567", "tarif"));
  // Guards the comparison above, which two empty texts would also pass.
  EXPECT_FALSE(r.tariff.empty());
  EXPECT_EQ(r.tariffDays, 30);
  EXPECT_EQ(r.tariffDaysLeft, 12);
  // One post of the login and the digest, nothing else.
  const Json requests = sim::Requests();
  // An assertion, because at(0) below would throw on an empty log.
  ASSERT_EQ(requests.size(), 1u);
  // The password appears only as 32 uppercase hexadecimal digits, and the line break at the end is
  // part of the expected body.
  EXPECT_EQ(requests.at(0).at("body"),
            "Login=1234567&Password=5EF50BDFAEBA5BE9DABDC9804099A663\r\n");
  EXPECT_EQ(requests.at(0).at("method"), "POST");
  EXPECT_EQ(requests.at(0).at("path"), "/v2/VORNOnLine/v2/get_card_info.asp");
}

TEST_F(WebFormE2e, CyrillicLoginAndPasswordTravelInCodePage1251) {
  const std::string login = u8"\u0430\u0431\u043e\u043d\u0435\u043d\u0442";
  const CheckResult r = Check(login, u8"\u043f\u0430\u0440\u043e\u043b\u044c");
  ExpectSuccessOnly(r);
  EXPECT_EQ(r.money, -15.5);
  EXPECT_EQ(r.overdraft, 0);
  EXPECT_EQ(r.active, 0);
  EXPECT_EQ(r.minutes, 120.25);
  EXPECT_EQ(r.tariff, u8"\u0422\u0430\u0440\u0438\u0444 \u0412\u041e\u0420\u041d");
  EXPECT_EQ(r.tariff, sim::WebValue(login, "tarif"));
  EXPECT_EQ(r.tariffDays, 31);
  EXPECT_EQ(r.tariffDaysLeft, 0);
  // The login's bytes as the server got them: code page 1251.
  const Json requests = sim::Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Each byte is shown as the character of the same number: the first letter, U+0430, is byte 0xE0
  // in code page 1251 and so reads U+00E0 here. UTF-8 would have given two characters per letter.
  EXPECT_EQ(requests.at(0).at("form").at("login"), u8"\u00e0\u00e1\u00ee\u00ed\u00e5\u00ed\u00f2");
}

// One row of the table below; `kind` selects the check, and `message` is read only for
// ServerMessage.
struct FailureCase {
  const char* login;
  const char* password;
  enum { ServerMessage, EmptyMessage, Invalid, Connection } kind;
  const char* message;  // ServerMessage: the simulator's message of that name
};

// Found by GoogleTest through the argument's namespace, so a failing case is reported by its login
// instead of the struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.login; }

class WebFormFailure : public SimulatorTest,
                       public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WebFormFailure, WritesOnlyTheRightErrorText) {
  const FailureCase& c = GetParam();
  const CheckResult r = Check(c.login, c.password);
  ExpectFailureOnly(r);
  switch (c.kind) {
    case FailureCase::ServerMessage:
      // "@" takes the text from the account's own reply, as for code_msg; another value, such as
      // "wrong_password", names an entry of the shared messages.
      EXPECT_EQ(r.error, c.message[0] == '@' ? sim::WebValue(c.login, "msg")
                                             : sim::Message(c.message));
      // An expected text that is itself empty would otherwise pass unnoticed; that outcome has its
      // own kind, EmptyMessage.
      EXPECT_FALSE(r.error.empty());
      break;
    case FailureCase::EmptyMessage: EXPECT_EQ(r.error, ""); break;
    case FailureCase::Invalid: EXPECT_EQ(r.error, InvalidAnswer()); break;
    case FailureCase::Connection: EXPECT_TRUE(IsConnectionFailure(r.error)) << r.error; break;
  }
}

// Each row becomes a test of its own. An HTTP status of 500 counts as a connection failure, while
// a reply without a code or with bad UTF-8 counts as an invalid answer.
INSTANTIATE_TEST_SUITE_P(
    Replies, WebFormFailure,
    ::testing::Values(FailureCase{"1234567", "wrong", FailureCase::ServerMessage, "wrong_password"},
                      FailureCase{"code_msg", "x", FailureCase::ServerMessage, "@"},
                      FailureCase{"nomsg", "x", FailureCase::EmptyMessage, ""},
                      FailureCase{"no_code", "x", FailureCase::Invalid, ""},
                      FailureCase{"status500", "x", FailureCase::Connection, ""},
                      FailureCase{"bad_utf8", "x", FailureCase::Invalid, ""}));

}  // namespace
}  // namespace e2e

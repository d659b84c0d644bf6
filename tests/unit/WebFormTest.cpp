// The billing web form: the post it sends and how it reads the reply.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "billing/Md5Hex.h"
#include "tests/unit/QuerySupport.h"

using support::Check;
using support::Ok;

namespace {

// The fake's script and its record of sent requests are shared by the whole process, so each test
// starts by clearing them.
class WebForm : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
};

TEST_F(WebForm, PostsTheLoginAndTheDigestWithTheThreeHeaders) {
  fake::Script().responses.push_back(Ok("<code>0</code>"));
  Check("1234567", "secret");
  ASSERT_EQ(fake::Sent().size(), 1u);
  const fake::SentRequest& sent = fake::Sent()[0];
  // MD5("secret") = 5ebe2294ecd0e0f08eab7690d2a6ee69
  EXPECT_EQ(sent.body, "Login=1234567&Password=5EF50BDFAEBA5BE9DABDC9804099A663\r\n");
  // 6 for "Login=", 7 for the login, 10 for "&Password=", 32 for the digest and 2 for CR LF. The
  // Content-Length header below must give the same number.
  EXPECT_EQ(sent.body.size(), 57u);
  const std::vector<std::string> headers = {
      "Host: billing.vorn.example",
      "Content-Type: application/x-www-form-urlencoded",
      "Content-Length: 57",
  };
  // Compares whole vectors, so an extra header or another order fails as well.
  EXPECT_EQ(sent.headers, headers);
  EXPECT_EQ(sent.path, "/v2/VORNOnLine/v2/get_card_info.asp");
  EXPECT_EQ(sent.flags, 0x84400000u);
}

TEST_F(WebForm, SendsTheLoginByteForByteAndNeverThePassword) {
  fake::Script().responses.push_back(Ok("<code>0</code>"));
  // The login holds the form's own separators, a space, a plus and a byte above 127, to show that
  // none of them is escaped.
  Check("a&b=c d+\xC9", "p@ss word");
  ASSERT_EQ(fake::Sent().size(), 1u);
  const std::string& body = fake::Sent()[0].body;
  // 25 is 6 for "Login=", 9 for the login and 10 for "&Password="; the digest after it is not
  // compared here.
  EXPECT_EQ(body.substr(0, 25), "Login=a&b=c d+\xC9&Password=");
  EXPECT_EQ(body.find("p@ss"), std::string::npos);
}

TEST_F(WebForm, AnOverlongLoginIsCutAndContentLengthCountsWhatIsSent) {
  fake::Script().responses.push_back(Ok("<code>0</code>"));
  // "Login=" and 2000 letters already exceed the 1023 characters kept, so the cut falls inside the
  // login. The CR LF is added after the cut and so is still there.
  const std::string login(2000, 'L');
  Check(login.c_str(), "pw");
  ASSERT_EQ(fake::Sent().size(), 1u);
  const fake::SentRequest& sent = fake::Sent()[0];
  EXPECT_EQ(sent.body.size(), 1025u);  // 1023 formatted characters and CR LF
  EXPECT_EQ(sent.body.substr(1023), "\r\n");
  // The third header, as in the list of the first test; its count includes the CR LF.
  EXPECT_EQ(sent.headers[2], "Content-Length: 1025");
}

// Where the crypto library offers no MD5 nothing is sent: a digest that
// is not the password's would read as a wrong password and count as a
// failed sign-in at the provider. Runs under an OpenSSL that loads only
// its base provider (ctest's unit.NoMd5, tests/openssl/base-only.cnf).
TEST_F(WebForm, WithoutMd5NothingIsSent) {
  // With MD5 at hand the request would be sent and the checks below would fail, so an ordinary run
  // skips this test.
  if (!getenv("VORN_TEST_NO_MD5")) GTEST_SKIP() << "needs an OpenSSL without MD5 (unit.NoMd5)";
  // A successful reply stands ready although none should be fetched: a request sent after all
  // would then show as a success in the result too.
  fake::Script().responses.push_back(Ok("<code>0</code>"));
  const auto out = Check("1234567", "secret");
  EXPECT_EQ(out.result, 0);
  EXPECT_TRUE(fake::Sent().empty());
  EXPECT_TRUE(fake::CallsStartingWith("HttpSendRequestA").empty());
  // The missing algorithm is reported through the same text as a failed connection, with the
  // crypto library's error code in it.
  EXPECT_EQ(std::string(out.error), fake::ConnectionFailure(platform::NTE_BAD_ALGID));
  EXPECT_TRUE(out.ValuesUntouched());
}

// On success the error field is ignored, because the host's error buffer must stay untouched. On
// failure the three numbers are ignored, because the outputs must keep what the host had in them.
struct ReplyCase {
  const char* name;
  std::string reply;
  bool success;
  std::string error;  // host's error text on failure
  double money;
  int32_t days, daysLeft;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// The texts are UTF-8 in the source while the host receives code page 1251, so the expected text
// is converted first.
std::string InvalidAnswer() { return fake::Cp1251FromUtf8(VORN_TEXT_5); }

// A code element must be present, but one that is not wholly a number counts as 0: "3" is a
// failure, while "3 " and "ok" are successes. Amounts follow the same rule, so "1,5" and the
// out-of-range -1e400 give 0, as does an absent element. Bytes that are not UTF-8 spoil the whole
// reply, and so does a four-byte sequence, though UTF-8 allows it.
const ReplyCase ReplyCases[] = {
    {"codeZero", "<code>0</code><money>1.5</money><tarif_days>3</tarif_days>"
                 "<tarif_days_left>-2</tarif_days_left>", true, "", 1.5, 3, -2},
    {"elementsInAnyOrder", "x<tarif_days_left>7</tarif_days_left><money>2</money>"
                           "<code>0</code>", true, "", 2, 0, 7},
    {"nonZeroCodeWithMessage", "<code>3</code><msg>Wrong password</msg><money>9</money>",
     false, "Wrong password", 0, 0, 0},
    {"negativeCode", "<code>-1</code><msg>m</msg>", false, "m", 0, 0, 0},
    {"nonZeroCodeWithoutMessage", "<code>7</code>", false, "", 0, 0, 0},
    {"noCode", "<result>0</result>", false, InvalidAnswer(), 0, 0, 0},
    {"emptyBody", "", false, InvalidAnswer(), 0, 0, 0},
    {"codeInCapitals", "<CODE>0</CODE>", false, InvalidAnswer(), 0, 0, 0},
    {"codeWithoutEndTag", "<code>0<money>4</money>", true, "", 4, 0, 0},
    {"emptyCode", "<code></code><money>5</money>", true, "", 5, 0, 0},
    {"codeNotANumber", "<code>ok</code>", true, "", 0, 0, 0},
    {"codeWithBlank", "<code>3 </code>", true, "", 0, 0, 0},
    {"decimalComma", "<code>0</code><money>1,5</money>", true, "", 0, 0, 0},
    {"amountBeyondDouble", "<code>0</code><money>-1e400</money>", true, "", 0, 0, 0},
    {"notUtf8", "<code>0</code>\xC0<money>1</money>", false, InvalidAnswer(), 0, 0, 0},
    {"fourByteSequence", "<code>0</code>\xF0\x9F\x98\x80", false, InvalidAnswer(), 0, 0, 0},
};

class WebFormReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(WebFormReply, IsReadByElementName) {
  fake::Reset();
  fake::Script().responses.push_back(Ok(GetParam().reply));
  const auto out = Check("1234567", "secret");
  if (GetParam().success) {
    // Success is -1 and failure 0, so a test for 1 would be wrong.
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.money, GetParam().money);
    EXPECT_EQ(out.tariffDays, GetParam().days);
    EXPECT_EQ(out.tariffDaysLeft, GetParam().daysLeft);
    EXPECT_TRUE(out.ErrorUntouched());
  } else {
    EXPECT_EQ(out.result, 0);
    // An empty expected text still needs a write: the buffer starts full of sentinels, and only a
    // terminating zero at its start makes it read as empty.
    EXPECT_EQ(std::string(out.error), GetParam().error);
    // Holds even when the refused reply carries values, such as the money of 9 beside code 3.
    EXPECT_TRUE(out.ValuesUntouched());
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, WebFormReply, ::testing::ValuesIn(ReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebForm, TextThatLooksLikeXmlStandsAsTheReplyHoldsIt) {
  fake::Script().responses.push_back(
      Ok("<code>0</code><money>&#49;</money><tarif>A &amp; B &lt; &#1071;</tarif>"));
  const auto out = Check("1234567", "secret");
  EXPECT_EQ(out.result, -1);
  // "&#49;" would be the digit 1 if it were decoded; left as it stands it is no number and gives
  // 0.
  EXPECT_EQ(out.money, 0);
  EXPECT_STREQ(out.tariff, "A &amp; B &lt; &#1071;");
}

TEST_F(WebForm, ACyrillicTariffArrivesInCodePage1251) {
  // Two Cyrillic letters in UTF-8 become the bytes C4 E0.
  fake::Script().responses.push_back(Ok("<code>0</code><tarif>\xD0\x94\xD0\xB0</tarif>"));
  const auto out = Check("1234567", "secret");
  EXPECT_STREQ(out.tariff, "\xC4\xE0");
}

}  // namespace

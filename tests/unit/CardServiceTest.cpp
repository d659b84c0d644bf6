// The card-service dialogue over the fake platform: the five calls, their
// envelopes and headers, what each realm reads, and its failures.
#include <gtest/gtest.h>

#include "tests/unit/QuerySupport.h"

using support::Check;
using fake::ConnectionFailure;
using support::Ok;

namespace {

// Ten characters long, which is what sends the check to the card service instead of the web form.
const char* const Card = "7000000001";

// An envelope as the module must send it, argument lines given in full.
std::string Envelope(const std::string& operation, const std::string& ns,
                     const std::vector<std::string>& arguments) {
  // The template below indents the first argument itself, so the line break and six spaces go
  // before the second and later ones. The bodies are compared byte for byte, and their size must
  // match the Content-Length.
  std::string lines;
  for (size_t i = 0; i < arguments.size(); ++i)
    lines += (i ? "\r\n      " : "") + arguments[i];
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
         " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
         " xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">\r\n"
         "  <soap12:Body>\r\n"
         "    <" + operation + " xmlns=\"" + ns + "\">\r\n"
         "      " + lines + "\r\n"
         "    </" + operation + ">\r\n"
         "  </soap12:Body>\r\n"
         "</soap12:Envelope>";
}

// Replies use the prefix "soap" where the requests use "soap12", so a reader tied to the requests'
// prefix would fail here.
std::string SoapReply(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
         inner + "</soap:Body></soap:Envelope>";
}

std::string RealmReply(const std::string& realm) {
  return SoapReply("<GetRealmIdByCardResponse xmlns=\"VORN-CARDS-USER-SERVICE\">"
                   "<GetRealmIdByCardResult>" + realm +
                   "</GetRealmIdByCardResult></GetRealmIdByCardResponse>");
}

std::string SignInReply(const std::string& session = "S42",
                        const std::string& ip = "10.20.30.40") {
  std::string inner = "<LoginByRealmID2Response xmlns=\"VORN-CARDS-USER-SERVICE\">"
                      "<LoginByRealmID2Result>true</LoginByRealmID2Result>";
  if (!session.empty()) inner += "<sessionID>" + session + "</sessionID>";
  if (!ip.empty()) inner += "<userIP>" + ip + "</userIP>";
  return SoapReply(inner + "</LoginByRealmID2Response>");
}

std::string CardInfoReply(const std::string& fields) {
  return SoapReply("<GetCardInfoResponse xmlns=\"VORN-CARDS-USER-SERVICE\">"
                   "<GetCardInfoResult>" + fields +
                   "</GetCardInfoResult></GetCardInfoResponse>");
}

// The two balances differ, 11.5 and 22.25, so the result shows which element was read. From
// REG_DATE to TARIF_CHANGE_TIME is 30 days, as February 2024 has 29.
const char* const AllFields =
    "<MONEY>11.5</MONEY><ACCOUNT_MONEY>22.25</ACCOUNT_MONEY>"
    "<ACCOUNT_OVERDRAFT>100</ACCOUNT_OVERDRAFT>"
    "<TARIF_PLAN_COMMENT>Comment</TARIF_PLAN_COMMENT>"
    "<TARIF_CHANGE_TIME>2024-03-15T15:12:00</TARIF_CHANGE_TIME>"
    "<REG_DATE>2024-02-14T15:12:00</REG_DATE>";

std::string PhoneReply(const std::string& tariff) {
  return SoapReply("<GetPhoneActiveServicesResponse xmlns=\"http://billing.vorn.example\">"
                   "<TARIF_PLAN_NAME>" + tariff +
                   "</TARIF_PLAN_NAME></GetPhoneActiveServicesResponse>");
}

// Queues one good reply for each call, in the order the calls are made. Realm 3 has the phone
// services at index 3 and the sign-off at 4; in other realms the sign-off is at 3. Tests that
// change a reply by its index depend on this.
void ScriptDialogue(const std::string& realm, const std::string& fields = AllFields) {
  auto& r = fake::Script().responses;
  r.push_back(Ok(RealmReply(realm)));
  r.push_back(Ok(SignInReply()));
  r.push_back(Ok(CardInfoReply(fields)));
  if (realm == "3") r.push_back(Ok(PhoneReply("Phone plan")));
  r.push_back(Ok(SoapReply("<LogoffResponse xmlns=\"VORN-CARDS-USER-SERVICE\"/>")));
}

// As with the account-state tests, each test starts from a reset platform and must end with no
// open handle and no misuse noted by the fake.
class CardService : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
  void TearDown() override {
    EXPECT_TRUE(fake::OpenHandles().empty());
    EXPECT_TRUE(fake::Problems().empty()) << fake::Problems()[0];
  }
};

TEST_F(CardService, Realm3SendsTheFiveEnvelopesOnTheRightConnections) {
  ScriptDialogue("3");
  // The password holds characters that XML reserves, so the sign-in body shows whether they are
  // escaped.
  const auto out = Check(Card, "pa&ss<w>");
  ASSERT_EQ(out.result, -1) << out.error;
  const auto& sent = fake::Sent();
  ASSERT_EQ(sent.size(), 5u);
  const std::string cards = "VORN-CARDS-USER-SERVICE";
  const std::vector<std::string> bodies = {
      Envelope("GetRealmIdByCard", cards, {"<CardName>7000000001</CardName>"}),
      Envelope("LoginByRealmID2", cards,
               {"<realmID>3</realmID>", "<login>7000000001</login>",
                "<password>pa&amp;ss&lt;w&gt;</password>", "<userIP>127.0.0.1</userIP>"}),
      Envelope("GetCardInfo", cards,
               {"<sessionID>S42</sessionID>", "<userIP>10.20.30.40</userIP>"}),
      Envelope("GetPhoneActiveServices", "http://billing.vorn.example",
               {"<sessionID>S42</sessionID>", "<userIP>10.20.30.40</userIP>",
                "<startLevel>2</startLevel>"}),
      Envelope("Logoff", cards,
               {"<sessionID>S42</sessionID>", "<userIP>10.20.30.40</userIP>"}),
  };
  const char* const hosts[] = {"cards.vorn.example", "cards.vorn.example",
                               "cards.vorn.example", "phones.vorn.example",
                               "cards.vorn.example"};
  const uint16_t ports[] = {9001, 9001, 9001, 9002, 9001};
  for (size_t i = 0; i < 5; ++i) {
    // Adds the index of the call to each failure message, which the expectations in the loop do
    // not show themselves.
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[i].body, bodies[i]);
    EXPECT_EQ(sent[i].host, hosts[i]);
    EXPECT_EQ(sent[i].port, ports[i]);
    EXPECT_EQ(sent[i].path, "/service.asmx");
    EXPECT_EQ(sent[i].flags, 0x84C00000u);
    // Three headers for each call, also for the second and third, which reuse a request: their
    // Content-Length must be the new body's and must not appear twice.
    const std::vector<std::string> headers = {
        std::string("Host: ") + hosts[i],
        "Content-Type: application/soap+xml; charset=utf-8",
        "Content-Length: " + std::to_string(bodies[i].size()),
    };
    EXPECT_EQ(sent[i].headers, headers);
  }
  // The first three share one request; the last two have their own.
  EXPECT_EQ(sent[0].requestHandle, sent[1].requestHandle);
  EXPECT_EQ(sent[1].requestHandle, sent[2].requestHandle);
  EXPECT_NE(sent[3].requestHandle, sent[2].requestHandle);
  EXPECT_NE(sent[4].requestHandle, sent[3].requestHandle);
  // Both servers are reached through the same session; only connections and requests are opened
  // anew.
  EXPECT_EQ(fake::CallsStartingWith("InternetOpenA").size(), 1u);
  // The card information also holds a tariff, "Comment", but in realm 3 the name from the phone
  // server is the one to report.
  EXPECT_STREQ(out.tariff, "Phone plan");
  EXPECT_EQ(out.money, 22.25);
  EXPECT_EQ(out.tariffDays, -1);
}

TEST_F(CardService, FurtherSendsReplaceOnlyContentLength) {
  ScriptDialogue("0");
  Check(Card, "pw");
  // request3 is the first request, opened after session1 and connection2, and it carries the first
  // three calls. Three headers for the first send and one for each of the two others make five.
  const auto adds = fake::CallsStartingWith("HttpAddRequestHeadersA(request3");
  ASSERT_EQ(adds.size(), 5u);
  EXPECT_NE(adds[0].find("Host: cards.vorn.example\\r\\n\", 26, 0x20000000"),
            std::string::npos);
  EXPECT_NE(adds[1].find("0x20000000"), std::string::npos);
  EXPECT_NE(adds[2].find("Content-Length"), std::string::npos);
  EXPECT_NE(adds[2].find("0x20000000"), std::string::npos);
  // Adding the length again would leave two Content-Length headers on the reused request, so these
  // two calls must carry the replacing flag.
  for (int i : {3, 4}) {
    EXPECT_NE(adds[i].find("Content-Length"), std::string::npos);
    EXPECT_NE(adds[i].find("0x80000000"), std::string::npos);
  }
}

// What a check must give for one realm when every realm receives the same card information, so a
// difference between rows comes from the realm alone.
struct RealmCase {
  const char* realm;
  double money;
  const char* tariff;
  int32_t days, daysLeft;
};

void PrintTo(const RealmCase& c, std::ostream* os) { *os << "realm" << c.realm; }

class CardRealm : public ::testing::TestWithParam<RealmCase> {};

TEST_P(CardRealm, ReadsTheElementsOfItsRealm) {
  fake::Reset();
  // The numbers run year, month, weekday, day: Tuesday 5 March 2024, 15:12. The change is on 15
  // March at the same time of day, so the days left are exactly 10.
  fake::Script().now = {2024, 3, 2, 5, 15, 12, 0, 0};  // 10 days before the change
  ScriptDialogue(GetParam().realm);
  const auto out = Check(Card, "pw");
  ASSERT_EQ(out.result, -1) << out.error;
  EXPECT_EQ(out.money, GetParam().money);
  EXPECT_EQ(out.overdraft, 100);
  EXPECT_EQ(out.active, 0);
  EXPECT_EQ(out.minutes, 0);
  EXPECT_STREQ(out.tariff, GetParam().tariff);
  EXPECT_EQ(out.tariffDays, GetParam().days);
  EXPECT_EQ(out.tariffDaysLeft, GetParam().daysLeft);
}

// Realm 1 reads MONEY and the others ACCOUNT_MONEY. Realm 2 alone turns the dates into days, and
// the rest give -1. An unknown realm such as 7, or an empty one, is read like realm 0.
INSTANTIATE_TEST_SUITE_P(Realms, CardRealm,
                         ::testing::Values(RealmCase{"0", 22.25, "Comment", -1, -1},
                                           RealmCase{"1", 11.5, "Comment", -1, -1},
                                           RealmCase{"2", 22.25, "Comment", 30, 10},
                                           RealmCase{"3", 22.25, "Phone plan", -1, -1},
                                           RealmCase{"7", 22.25, "Comment", -1, -1},
                                           RealmCase{"", 22.25, "Comment", -1, -1}));

TEST_F(CardService, AMissingRealmSignsInWithRealmZero) {
  auto& r = fake::Script().responses;
  r.push_back(Ok(SoapReply("<GetRealmIdByCardResponse xmlns=\"VORN-CARDS-USER-SERVICE\"/>")));
  // Leaves out both the session and the userIP, yet the dialogue goes on to the card information.
  r.push_back(Ok(SignInReply("", "")));
  r.push_back(Ok(CardInfoReply(AllFields)));
  // The sign-off's body is no SOAP answer at all, and the check still succeeds, so its content has
  // no say in the result.
  r.push_back(Ok("x"));
  const auto out = Check(Card, "pw");
  ASSERT_EQ(out.result, -1);
  EXPECT_NE(fake::Sent()[1].body.find("<realmID>0</realmID>"), std::string::npos);
  // No session from the sign-in: later calls carry empty values.
  EXPECT_NE(fake::Sent()[2].body.find("<sessionID></sessionID>\r\n      <userIP></userIP>"),
            std::string::npos);
}

// One reply of a good dialogue replaced by a failing or unusual one, and how the check must end.
// Some rows end in success, because not every failure spoils the balance.
struct CardFailure {
  const char* name;
  // Zero-based: 0 is the realm lookup, 1 the sign-in, 2 the card information. Index 3 is the phone
  // services in realm 3 and the sign-off elsewhere.
  int failAt;               // which response fails
  fake::Response failure;
  const char* realm;
  bool success;
  uint32_t code;            // in the error text on failure
  // A failed send does not count. Failing the sign-in's send gives 1, while a bad status for the
  // same call gives 2, since the server did receive it.
  size_t sends;             // requests the server received
  const char* tariff;       // on success
};

void PrintTo(const CardFailure& c, std::ostream* os) { *os << c.name; }

fake::Response Broken(uint32_t status) { return support::Status(status); }

// A reply whose body ends before the length that the server announced.
fake::Response CutShort(const std::string& body) {
  // Half of the body arrives although its full size is announced, so the cut shows from the length
  // before the text is looked at.
  return support::Announcing(body.substr(0, body.size() / 2), static_cast<int64_t>(body.size()));
}

// The card information's reply up to and with the first `marker`, with no
// Content-Length: only its text can tell that it was cut.
fake::Response CutAfter(const std::string& marker) {
  // The marker must occur in the reply: find would otherwise return npos, and the sum would wrap
  // round to a wrong length.
  const std::string reply = CardInfoReply(AllFields);
  return Ok(reply.substr(0, reply.find(marker) + marker.size()));
}

// Must stay above the table that copies it, because objects of one file are initialized in the
// order of their definition.
const std::string Maintenance = "<html>maintenance</html>";
// The start of the card information gzipped, which no request asked for.
const std::string Gzipped("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xb3\x49\xce\x4f", 14);

// Uses other prefixes than SoapReply, a space before the closing bracket of some end tags and a
// line break between them. All of this is valid XML and must be accepted as the same answer.
std::string WithPrefixes(const std::string& fields) {
  return "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
         "<c:GetCardInfoResponse xmlns:c=\"VORN-CARDS-USER-SERVICE\"><c:GetCardInfoResult>" +
         fields + "</c:GetCardInfoResult></c:GetCardInfoResponse ></env:Body>\n</env:Envelope >";
}

// Failures in the first three calls end the check, with 12152 where a reply arrived but is not a
// usable answer. Failed phone services cost just the tariff, which stays empty and does not fall
// back to "Comment". A sign-off that answers with a bad status is ignored, but one whose send
// fails makes the whole check fail.
const CardFailure CardFailures[] = {
    // Only a whole SOAP answer to the operation counts (12152).
    {"realmLookupMaintenancePage", 0, Ok(Maintenance), "2", false, 12152, 1, ""},
    {"signInAnswersAnotherOperation", 1, Ok(RealmReply("2")), "2", false, 12152, 2, ""},
    {"cardInfoMaintenancePage", 2, Ok(Maintenance), "2", false, 12152, 3, ""},
    {"cardInfoGzipped", 2, Ok(Gzipped), "2", false, 12152, 3, ""},
    {"cardInfoCutAfterMoney", 2, CutAfter("</MONEY>"), "2", false, 12152, 3, ""},
    {"cardInfoCutBeforeTheEnvelopesEnd", 2, CutAfter("</soap:Body>"), "2", false, 12152, 3, ""},
    {"cardInfoResultWithoutItsResponse", 2,
     Ok(SoapReply(std::string("<GetCardInfoResult>") + AllFields + "</GetCardInfoResult>")), "2",
     false, 12152, 3, ""},
    {"cardInfoWithPrefixes", 2, Ok(WithPrefixes(AllFields)), "0", true, 0, 4, "Comment"},
    // An empty answer, or a whole one that holds none of the card's values:
    // neither is read as a balance of 0 (12152).
    {"cardInfoEmptyBody", 2, Ok(""), "2", false, 12152, 3, ""},
    {"cardInfoPastAContentLengthOfZero", 2, support::Announcing(CardInfoReply(AllFields), 0), "2",
     false, 12152, 3, ""},
    {"cardInfoWithAnEmptyResponse", 2,
     Ok(SoapReply("<GetCardInfoResponse xmlns=\"VORN-CARDS-USER-SERVICE\"/>")), "0", false,
     12152, 3, ""},
    {"cardInfoWithAnEmptyResult", 2, Ok(CardInfoReply("")), "2", false, 12152, 3, ""},
    {"realm3CardInfoWithAnEmptyResult", 2, Ok(CardInfoReply("")), "3", false, 12152, 3, ""},
    {"activeServicesMaintenancePage", 3, Ok(Maintenance), "3", true, 0, 5, ""},
    {"realmLookupSendFails", 0, support::SendFails(12002), "2", false, 12002, 0, ""},
    {"signInStatus500", 1, Broken(500), "2", false, 0, 2, ""},
    {"signInSendFails", 1, support::SendFails(12030), "2", false, 12030, 1, ""},
    {"cardInfoSendFails", 2, support::SendFails(12002), "2", false, 12002, 2, ""},
    {"realmLookupReadFails", 0, support::ReadFails(RealmReply("2"), 16, 1, 10054), "2", false, 10054, 1, ""},
    {"signInCutShort", 1, CutShort(SignInReply()), "2", false, 12031, 2, ""},
    {"cardInfoCutShort", 2, CutShort(CardInfoReply(AllFields)), "2", false, 12031, 3, ""},
    {"activeServicesCutShort", 3, CutShort(PhoneReply("Phone plan")), "3", true, 0, 5, ""},
    {"activeServicesFail", 3, Broken(500), "3", true, 0, 5, ""},
    {"activeServicesSendFails", 3, support::SendFails(12002), "3", true, 0, 4, ""},
    {"signOffSendFails", 3, support::SendFails(12002), "2", false, 12002, 3, ""},
    {"signOffStatusIgnored", 3, Broken(500), "0", true, 0, 4, "Comment"},
};

class CardServiceFailure : public ::testing::TestWithParam<CardFailure> {};

TEST_P(CardServiceFailure, EndsAsTheDialogueSays) {
  fake::Reset();
  ScriptDialogue(GetParam().realm);
  // The rest of the dialogue keeps its good replies, so a check that wrongly went on after the
  // failure would find answers and send more than expected.
  fake::Script().responses[GetParam().failAt] = GetParam().failure;
  const auto out = Check(Card, "pw");
  EXPECT_EQ(fake::Sent().size(), GetParam().sends);
  EXPECT_TRUE(fake::OpenHandles().empty());
  EXPECT_TRUE(fake::Problems().empty());
  if (GetParam().success) {
    EXPECT_EQ(out.result, -1);
    EXPECT_STREQ(out.tariff, GetParam().tariff);
    // The rows that succeed use realms 0 and 3, which both read ACCOUNT_MONEY and give no days, so
    // fixed values will do here.
    EXPECT_EQ(out.money, 22.25);
    EXPECT_EQ(out.tariffDays, -1);
    EXPECT_TRUE(out.ErrorUntouched());
  } else {
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(std::string(out.error), ConnectionFailure(GetParam().code));
    EXPECT_TRUE(out.ValuesUntouched());
  }
  // No sign-off once the first phase failed.
  if (GetParam().failAt < 3 && !GetParam().success) {
    // The first three calls share one connection, and the phone services and the sign-off each
    // need a new one. A single connect therefore shows that neither was tried.
    EXPECT_EQ(fake::CallsStartingWith("InternetConnectA").size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, CardServiceFailure, ::testing::ValuesIn(CardFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Which values make a card information an answer: any one of those that
// its realm reads, present even if empty; what is missing beside it reads
// as 0 or empty. Values that only other realms read do not count.
struct HeldCase {
  const char* name;
  const char* realm;
  // Goes inside an otherwise complete envelope, so a refusal can come only from the values it
  // holds.
  std::string fields;
  bool success;
  // Left at 0 in rows that fail, where the values must stay untouched and are not compared with
  // these.
  double money, overdraft;  // on success
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

// The same element can decide either way: ACCOUNT_MONEY alone is an answer in realm 0 but not in
// realm 1, which reads MONEY. An empty MONEY element counts as present and reads as 0, while a
// balance without its end tag does not count.
const HeldCase HeldCases[] = {
    {"onlyTheOverdraft", "3", "<ACCOUNT_OVERDRAFT>100</ACCOUNT_OVERDRAFT>", true, 0, 100},
    {"onlyTheBalance", "0", "<ACCOUNT_MONEY>-3.5</ACCOUNT_MONEY>", true, -3.5, 0},
    {"onlyAnEmptyBalance", "1", "<MONEY></MONEY>", true, 0, 0},
    {"onlyTheTariff", "2", "<TARIF_PLAN_COMMENT>Comment</TARIF_PLAN_COMMENT>", true, 0, 0},
    {"onlyARegistrationDate", "2", "<REG_DATE>2024-02-14T15:12:00</REG_DATE>", true, 0, 0},
    {"onlyTheBalanceOfOtherRealms", "1", "<ACCOUNT_MONEY>22.25</ACCOUNT_MONEY>", false, 0, 0},
    {"onlyTheRealm1Balance", "0", "<MONEY>11.5</MONEY>", false, 0, 0},
    {"onlyATariffThatRealm3DoesNotRead", "3", "<TARIF_PLAN_COMMENT>Comment</TARIF_PLAN_COMMENT>",
     false, 0, 0},
    {"onlyDatesOutsideRealm2", "0", "<REG_DATE>2024-02-14T15:12:00</REG_DATE>", false, 0, 0},
    {"aBalanceWithoutItsEndTag", "0", "<ACCOUNT_MONEY>22.25", false, 0, 0},
};

class CardInformationValues : public ::testing::TestWithParam<HeldCase> {};

TEST_P(CardInformationValues, AnswerWhenTheCardHoldsAnyValueOfItsRealm) {
  fake::Reset();
  ScriptDialogue(GetParam().realm, GetParam().fields);
  const auto out = Check(Card, "pw");
  if (GetParam().success) {
    ASSERT_EQ(out.result, -1) << out.error;
    EXPECT_EQ(out.money, GetParam().money);
    EXPECT_EQ(out.overdraft, GetParam().overdraft);
  } else {
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(std::string(out.error), ConnectionFailure(12152));
    EXPECT_TRUE(out.ValuesUntouched());
    EXPECT_EQ(fake::Sent().size(), 3u) << "no sign-off, no phone services";
  }
}

INSTANTIATE_TEST_SUITE_P(Held, CardInformationValues, ::testing::ValuesIn(HeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardService, ASignOffThatCannotConnectLeavesTheResult) {
  ScriptDialogue("1");
  // Counted from 0: connection 0 carries the first three calls. A sign-off that cannot connect
  // keeps the result, unlike one whose send fails, which ends the check with an error.
  fake::Script().failConnect = 1;  // the sign-off's connection
  const auto out = Check(Card, "pw");
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(fake::Sent().size(), 3u);
}

TEST_F(CardService, AFailedActiveServicesConnectionStillSignsOff) {
  ScriptDialogue("3");
  // The phone request is never sent when its connection fails, so its reply has to go. Replies are
  // handed out in order, and the sign-off would otherwise receive the one meant for the phone
  // services.
  fake::Script().responses.erase(fake::Script().responses.begin() + 3);
  fake::Script().failConnect = 1;
  const auto out = Check(Card, "pw");
  EXPECT_EQ(out.result, -1);
  // Without the phone server's answer the tariff is empty, and the comment from the card
  // information does not take its place.
  EXPECT_EQ(out.tariff[0], '\0');
  ASSERT_EQ(fake::Sent().size(), 4u);
  EXPECT_NE(fake::Sent()[3].body.find("<Logoff"), std::string::npos);
}

// The card service writes its texts as XML: they reach the host decoded,
// and a value sent back (the userIP) is the value read, escaped again.
TEST_F(CardService, ValuesAreReadAsXmlTextAndMakeTheRoundTripUnchanged) {
  auto& r = fake::Script().responses;
  // The reference decodes to "1", so the check must follow realm 1 and take its balance from
  // MONEY, where the value below decodes to 11.5.
  r.push_back(Ok(RealmReply("&#49;")));
  r.push_back(Ok(SignInReply("S&#52;2", "10.0.0.1&amp;amp;&lt;x&gt;")));
  r.push_back(Ok(CardInfoReply(
      "<MONEY>&#49;1.5</MONEY><ACCOUNT_OVERDRAFT>1&#x30;0</ACCOUNT_OVERDRAFT>"
      "<TARIF_PLAN_COMMENT>A &amp; B &lt;C&gt; &#1071;&#x42F; &quot;&apos;</TARIF_PLAN_COMMENT>")));
  r.push_back(Ok("x"));
  const auto out = Check(Card, "pw");
  ASSERT_EQ(out.result, -1) << out.error;
  EXPECT_EQ(out.money, 11.5);
  EXPECT_EQ(out.overdraft, 100);
  // Both numeric references, 1071 and hex 42F, name the same Cyrillic letter, which is the byte DF
  // in CP1251, the encoding the host receives.
  EXPECT_STREQ(out.tariff, "A & B <C> \xDF\xDF \"'");
  const auto& sent = fake::Sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_NE(sent[1].body.find("<realmID>1</realmID>"), std::string::npos);
  // Index 2 is the card information and index 3 the sign-off, the two calls after the sign-in that
  // carry its values.
  for (size_t i : {2u, 3u}) {
    EXPECT_NE(sent[i].body.find("<sessionID>S42</sessionID>"), std::string::npos) << i;
    EXPECT_NE(sent[i].body.find("<userIP>10.0.0.1&amp;amp;&lt;x&gt;</userIP>"),
              std::string::npos)
        << i;
  }
}

// The dialogue's first three calls take 57 s: the sign-off gets the 3 s
// that remain for each of its waits, and a sign-off that ends past the
// limit fails the check with the time-out code.
TEST_F(CardService, ASlowDialogueLeavesTheSignOffOnlyWhatRemains) {
  ScriptDialogue("1");
  auto& r = fake::Script().responses;
  // Three sends of 19 s leave 60 - 57 = 3 s. The sign-off's own 9 s then carry the check to 66 s,
  // past its limit.
  for (int i = 0; i < 3; ++i) r[i].sendMs = 19000;
  r[3].sendMs = 9000;
  const auto out = Check(Card, "pw");
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(std::string(out.error), ConnectionFailure(12002));
  ASSERT_EQ(fake::Sent().size(), 4u);
  const std::vector<std::string> signOff = {
      "InternetSetOptionA(request5, 2, 3000)",
      "InternetSetOptionA(request5, 6, 3000)",
      "InternetSetOptionA(request5, 5, 3000)",
  };
  // request5 follows session1, connection2, request3 and connection4. Its waits are cut from the
  // usual 10000 to 3000 ms. Reading a reply would set the receive wait again, so exactly three
  // calls also show that no reading begins after the limit has passed.
  EXPECT_EQ(fake::CallsStartingWith("InternetSetOptionA(request5"), signOff);
}

TEST_F(CardService, NoSignOffIsSentOnceTheTimeIsUp) {
  ScriptDialogue("1");
  // The three sends take 60 s together, which is the whole limit, so no time is left when the
  // sign-off would be due.
  for (int i = 0; i < 3; ++i) fake::Script().responses[i].sendMs = 20000;
  const auto out = Check(Card, "pw");
  EXPECT_EQ(std::string(out.error), ConnectionFailure(12002));
  EXPECT_EQ(fake::Sent().size(), 3u);
  // The time is checked before the sign-off's connection is opened, so not even a connect is
  // attempted.
  EXPECT_EQ(fake::CallsStartingWith("InternetConnectA").size(), 1u);
}

}  // namespace

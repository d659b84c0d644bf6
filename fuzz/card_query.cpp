// Fuzz target: one whole card-service balance check of a 10-character
// login over the fake platform, with up to five answers (open failures,
// send and read failures, statuses, first available counts, Content-Length
// headers, the time their waits take, bodies repeated to about the size
// limit, and bodies) taken from the input: realm lookup, sign-in, card
// information, and the active-services lookup and the sign-off, as far as
// the dialogue gets.
//
// Besides the host contract (fuzz/HostCall.h): the first phase stops at
// its first call without a whole reply that is a whole SOAP answer to its
// operation (else 12152), or at a card information that holds none of the
// elements that the realm says to read (12152), and then no sign-off is sent and
// the check fails with the connection-failure text of that call's code
// (fuzz/ExchangeRules.h: a failed open, send, status or read, a body cut
// short of its Content-Length, one beyond 4 MiB, the 60-second limit).
// After a full first phase, realm 3 asks the phone services on a
// connection of its own; the sign-off, on another, is the last call, and
// when it opens its send alone decides the outcome (no send once the time
// is up); when it does not open, the outcome is that of the phone services
// (or success for the other realms). A successful check hands over the
// values that the realm says where to read, each read as XML text. The
// session and address read from the sign-in go back unchanged: the later
// requests, read by libxml2, carry them as their text. Every wait is
// bounded by what remains of the check. The expected values come from the
// rules of fuzz/ReadingRules.h and fuzz/ExchangeRules.h, never from the
// module.
//
// Input layout, as fuzz/make_seeds.py writes it: from the end, the open
// failures, the tariff and error capacities (and the clock's start) and
// five times the response controls (fuzz/ScriptedResponse.h); from the
// front, the five bodies, each as FuzzedDataProvider's random-length
// string.
#include <fuzzer/FuzzedDataProvider.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "fuzz/ExchangeRules.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/HostCall.h"
#include "fuzz/ReadingRules.h"
#include "fuzz/ScriptedResponse.h"
#include "fuzz/XmlReader.h"
#include "module/vorn_module.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeText.h"

namespace {

// A card-service value: the element's text, read as XML text.
std::string CardValue(const std::string& reply, const char* key) {
  return rules::XmlText(rules::TagValue(reply, key));
}

constexpr size_t kResponses = 5;
using Responses = std::vector<fake::Response>;

// Connections and requests are numbered across the query, and a request
// is opened only on a connection that opened.
struct Opens {
  const fuzzhost::OpenFailures& failures;
  int connections = 0, requests = 0;
  bool Next() {
    if (connections++ == failures.connect) return false;
    return requests++ != failures.request;
  }
};

// What the whole query does by the rules.
struct Expected {
  size_t sends = 0;          // HttpSendRequestA calls
  bool firstPhaseWhole = false;
  std::string replies[3];    // the first phase's reply texts
  int32_t realm = 0;
  bool signOffSent = false;  // the sign-off reached the server
  bool success = false;
  uint32_t code = 0;         // of a failure
  std::string phoneTariff;   // realm 3: the phone services' tariff
};

bool FailsWith(Expected& expected, uint32_t code) {
  expected.success = false;
  expected.code = code;
  return false;
}

// The first phase on one connection and request: true when all three calls
// got their whole replies.
// The operations of the first phase, in order.
const char* const kFirstPhase[] = {"GetRealmIdByCard", "LoginByRealmID2", "GetCardInfo"};

// A call's reply text, when it is a whole SOAP answer to the operation;
// otherwise the exchange fails as a reply that is not valid.
bool SoapAnswerOf(fuzzhost::Exchange& exchange, const char* operation, std::string& text) {
  if (!exchange.answered) return false;
  text = rules::ReplyText(exchange.bytes);
  if (rules::IsWholeSoapAnswer(text, operation)) return true;
  exchange.answered = false;
  exchange.code = fuzzhost::kNotAnAnswerCode;
  return false;
}

// The elements of the card information that each realm reads.
std::vector<const char*> ElementsOfRealm(int32_t realm) {
  switch (realm) {
    case 1: return {"MONEY", "ACCOUNT_OVERDRAFT", "TARIF_PLAN_COMMENT"};
    case 2: return {"ACCOUNT_MONEY", "ACCOUNT_OVERDRAFT", "TARIF_PLAN_COMMENT", "TARIF_CHANGE_TIME",
                    "REG_DATE"};
    case 3: return {"ACCOUNT_MONEY", "ACCOUNT_OVERDRAFT"};
    default: return {"ACCOUNT_MONEY", "ACCOUNT_OVERDRAFT", "TARIF_PLAN_COMMENT"};
  }
}

bool HoldsAValueOfItsRealm(const std::string& info, int32_t realm) {
  for (const char* element : ElementsOfRealm(realm))
    if (rules::HoldsTag(info, element)) return true;
  return false;
}

bool WorkOutFirstPhase(Expected& expected, Opens& opens, const Responses& responses,
                       fuzzhost::CheckClock& clock) {
  const uint32_t openError = fake::Script().openError;
  if (opens.failures.session || !opens.Next()) return FailsWith(expected, openError);
  for (size_t call = 0; call < 3; ++call) {
    fuzzhost::Exchange exchange = fuzzhost::SendAndRead(responses[call], clock);
    expected.sends += exchange.sendCalled;
    if (!SoapAnswerOf(exchange, kFirstPhase[call], expected.replies[call]))
      return FailsWith(expected, exchange.code);
  }
  expected.realm = rules::Integer(CardValue(expected.replies[0], "GetRealmIdByCardResult"));
  if (!HoldsAValueOfItsRealm(expected.replies[2], expected.realm))
    return FailsWith(expected, fuzzhost::kNotAnAnswerCode);
  return true;
}

void WorkOutSecondPhase(Expected& expected, Opens& opens, const Responses& responses,
                        fuzzhost::CheckClock& clock) {
  expected.success = true;
  if (expected.realm == 3) {
    if (opens.Next()) {
      fuzzhost::Exchange phone = fuzzhost::SendAndRead(responses[expected.sends], clock);
      expected.sends += phone.sendCalled;
      std::string text;
      expected.success = SoapAnswerOf(phone, "GetPhoneActiveServices", text);
      expected.code = phone.code;
      if (expected.success) expected.phoneTariff = CardValue(text, "TARIF_PLAN_NAME");
    } else {
      FailsWith(expected, fake::Script().openError);
    }
  }
  if (opens.Next()) {
    const fake::Response& answer = responses[expected.sends];
    const fuzzhost::Exchange signOff = fuzzhost::SendOnly(answer, clock);
    expected.sends += signOff.sendCalled;
    expected.signOffSent = signOff.sendCalled && !answer.sendFails;
    expected.success = signOff.answered;
    expected.code = signOff.code;
  }
}

Expected WorkOut(const fuzzhost::OpenFailures& failures, const Responses& responses) {
  Expected expected;
  Opens opens{failures};
  fuzzhost::CheckClock clock;
  expected.firstPhaseWhole = WorkOutFirstPhase(expected, opens, responses, clock);
  if (expected.firstPhaseWhole) WorkOutSecondPhase(expected, opens, responses, clock);
  return expected;
}

// A date field: the piece at 1-based positions [first, first + count), cut
// at the end of the text, read as an integer, its low 16 bits.
uint16_t DateField(const std::string& text, size_t first, size_t count) {
  const std::string piece = first - 1 < text.size() ? text.substr(first - 1, count) : "";
  return static_cast<uint16_t>(rules::Integer(piece));
}

// Where each field of a date text stands (1-based position, length).
struct DateFieldPlace {
  uint16_t platform::SystemTime::*field;
  size_t first, count;
};
const DateFieldPlace kDateFields[] = {
    {&platform::SystemTime::wYear, 1, 4},    {&platform::SystemTime::wMonth, 6, 2},
    {&platform::SystemTime::wDay, 9, 2},     {&platform::SystemTime::wHour, 12, 2},
    {&platform::SystemTime::wMinute, 15, 2}, {&platform::SystemTime::wSecond, 18, 2},
};

platform::SystemTime DateOf(const std::string& text) {
  platform::SystemTime time{};
  for (const DateFieldPlace& place : kDateFields)
    time.*place.field = DateField(text, place.first, place.count);
  return time;
}

// Realm 2's day counts: whole days (truncated toward zero) from the
// registration to the tariff change and from now to the change; both stay
// -1 when either year reads 0 or a date does not convert.
void CheckDayCounts(const fuzzhost::HostCall& call, const std::string& info) {
  const platform::SystemTime registered = DateOf(CardValue(info, "REG_DATE"));
  const platform::SystemTime changed = DateOf(CardValue(info, "TARIF_CHANGE_TIME"));
  const platform::SystemTime now = fake::Script().now;
  double registration = 0, change = 0, today = 0;
  int32_t days = -1, daysLeft = -1;
  if (registered.wYear != 0 && changed.wYear != 0 &&
      platform::SystemTimeToVariantTime(&registered, &registration) &&
      platform::SystemTimeToVariantTime(&changed, &change) &&
      platform::SystemTimeToVariantTime(&now, &today)) {
    days = static_cast<int32_t>(trunc(change - registration));
    daysLeft = static_cast<int32_t>(trunc(change - today));
  }
  FUZZ_CHECK(call.tariffDays == days && call.tariffDaysLeft == daysLeft,
             "day counts not those of the card's dates");
}

// The values of a successful check as the realm of the first reply says
// they are read: realm 1 has its balance in "MONEY", realm 3 its tariff
// from the phone services; day counts only for realm 2.
void CheckValuesByRealm(const fuzzhost::HostCall& call, const Expected& expected) {
  const std::string& info = expected.replies[2];
  const int32_t realm = expected.realm;
  FUZZ_CHECK(rules::IsAmount(call.money, CardValue(info, realm == 1 ? "MONEY" : "ACCOUNT_MONEY")) &&
                 rules::IsAmount(call.overdraft, CardValue(info, "ACCOUNT_OVERDRAFT")),
             "balance or overdraft not from the realm's element");
  FUZZ_CHECK(call.active == 0 && call.minutes == 0, "a web-form amount from the card service");
  const std::string tariff =
      realm == 3 ? expected.phoneTariff : CardValue(info, "TARIF_PLAN_COMMENT");
  FUZZ_CHECK(call.tariff == fuzzhost::HostCopyOf(tariff, call.tariffCapacity),
             "the tariff not from the realm's element");
  if (realm == 2) {
    CheckDayCounts(call, info);
  } else {
    FUZZ_CHECK(call.tariffDays == -1 && call.tariffDaysLeft == -1, "day counts outside realm 2");
  }
}

bool IsSignOff(const fake::SentRequest& sent) {
  return sent.body.find("<Logoff xmlns=") != std::string::npos;
}

bool SignOffSent() {
  for (const fake::SentRequest& sent : fake::Sent())
    if (IsSignOff(sent)) return true;
  return false;
}

// An argument of a sent request as the server reads it, when XML can
// carry the value at all.
void CheckSentArgument(xmlDocPtr document, const char* name, const std::string& value) {
  if (!fuzzhost::XmlCanCarry(value)) return;
  std::string text;
  FUZZ_CHECK(fuzzhost::ElementText(document, name, &text) && text == fake::Utf8FromCp1251(value),
             "a value read from the sign-in did not go back unchanged");
}

// The realm goes into the sign-in; the session and address read from the
// sign-in go into every later request as they were read.
void CheckValuesSentBack(const Expected& expected) {
  const std::string session = CardValue(expected.replies[1], "sessionID");
  const std::string address = CardValue(expected.replies[1], "userIP");
  const bool carried = fuzzhost::XmlCanCarry(session) && fuzzhost::XmlCanCarry(address);
  const std::vector<fake::SentRequest>& sent = fake::Sent();
  for (size_t i = 1; i < sent.size(); ++i) {
    std::string why;
    xmlDocPtr document = fuzzhost::ParseXml(sent[i].body, &why);
    if (!document && (i == 1 || carried))
      fprintf(stderr, "%s of:\n%s\n", why.c_str(), sent[i].body.c_str());
    FUZZ_CHECK(document != nullptr || (i > 1 && !carried), "a request that is not well-formed XML");
    if (!document) continue;
    if (i == 1) {
      CheckSentArgument(document, "realmID", std::to_string(expected.realm));
    } else {
      CheckSentArgument(document, "sessionID", session);
      CheckSentArgument(document, "userIP", address);
    }
    xmlFreeDoc(document);
  }
}

void CheckQuery(const fuzzhost::HostCall& call, const Expected& expected) {
  FUZZ_CHECK(fake::CallsStartingWith("HttpSendRequestA(").size() == expected.sends,
             "not the calls that the answers and the realm ask for");
  FUZZ_CHECK(SignOffSent() == expected.signOffSent &&
                 (!expected.signOffSent || IsSignOff(fake::Sent().back())),
             "the sign-off is not the last call, or sent where it should not be");
  FUZZ_CHECK((call.result == VORN_TRUE) == expected.success,
             "the outcome is not that of the first failed call, the sign-off or the phone services");
  if (call.result == VORN_TRUE) {
    CheckValuesByRealm(call, expected);
  } else {
    FUZZ_CHECK(call.error == fuzzhost::HostCopyOf(fake::ConnectionFailure(expected.code),
                                                  call.errorCapacity),
               "a failure without the connection-failure text of its code");
  }
  if (expected.firstPhaseWhole) CheckValuesSentBack(expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  fuzzhost::HostCall call;
  const fuzzhost::OpenFailures opens = fuzzhost::BeginQuery(input, call);
  std::vector<fuzzhost::AnswerControls> controls;
  for (size_t i = 0; i < kResponses; ++i)
    controls.push_back(fuzzhost::ConsumeResponseControls(input));
  Responses responses;
  for (const fuzzhost::AnswerControls& control : controls) {
    responses.push_back(fuzzhost::WithBody(control, input.ConsumeRandomLengthString()));
    fake::Script().responses.push_back(responses.back());
  }
  const uint32_t startTick = fake::Script().tickCount;

  fuzzhost::Run(call, "7000000001", "pw");
  fuzzhost::CheckContract(call);
  fuzzhost::CheckWaitBounds(responses, startTick);
  CheckQuery(call, WorkOut(opens, responses));
  return 0;
}

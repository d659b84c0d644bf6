// Fuzz target: one whole card-service balance check of a 10-character
// login over the fake platform, with up to five answers (open failures,
// send and read failures, statuses, first available counts and bodies)
// taken from the input: realm lookup, sign-in, card information, and the
// active-services lookup and the sign-off, as far as the dialogue gets.
//
// Besides the host contract (fuzz/HostCall.h): the first phase stops at
// its first failed call, and then no sign-off is sent and the check fails
// with the connection-failure text. After a full first phase, realm 3 asks
// the phone services on a connection of its own; the sign-off, on another,
// is the last call, and when it opens its send alone decides the outcome;
// when it does not open, the outcome is that of the phone services (or
// success for the other realms). A successful check hands over the values
// that the realm says where to read. The expected values come from the
// reading rules of fuzz/ReadingRules.h, never from the module.
//
// Input layout, as fuzz/make_seeds.py writes it: from the end, the open
// failures, the tariff and error capacities and five times the four
// response controls (fuzz/ScriptedResponse.h); from the front, the five
// bodies, each as FuzzedDataProvider's random-length string.
#include <fuzzer/FuzzedDataProvider.h>
#include <math.h>

#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/HostCall.h"
#include "fuzz/ReadingRules.h"
#include "fuzz/ScriptedResponse.h"
#include "module/vorn_module.h"
#include "platform/fake/FakePlatform.h"

namespace {

// A card-service value: the element's text, read as XML text.
std::string CardValue(const std::string& reply, const char* key) {
  return rules::XmlText(rules::TagValue(reply, key));
}

constexpr size_t kResponses = 5;
using Responses = std::vector<fake::Response>;

size_t SendsAttempted() { return fake::CallsStartingWith("HttpSendRequestA(").size(); }

// How many calls the first phase makes: up to and including the first that
// gets no answer, none when its connection or request does not open.
size_t FirstPhaseCalls(const fuzzhost::OpenFailures& opens, const Responses& responses) {
  if (!opens.FirstPhaseOpens()) return 0;
  size_t calls = 1;
  while (calls < 3 && fuzzhost::Answers(responses[calls - 1])) ++calls;
  return calls;
}

// What the second phase does, after a full first phase. Connections and
// requests are numbered across the query; the first phase used number 0 of
// each, and a request is opened only on a connection that opened.
struct SecondPhase {
  size_t sends = 3;          // HttpSendRequestA calls of the whole query
  bool signOffSent = false;  // the sign-off's send went out
  bool success = true;
  std::string phoneTariff;   // realm 3: the phone services' tariff
};

SecondPhase WorkOutSecondPhase(const fuzzhost::OpenFailures& opens, const Responses& responses,
                               int32_t realm) {
  SecondPhase phase;
  int connections = 1, requests = 1;
  const auto nextOpens = [&] {
    if (connections++ == opens.connect) return false;
    return requests++ != opens.request;
  };
  if (realm == 3) {
    phase.success = false;
    if (nextOpens()) {
      const fake::Response& phone = responses[phase.sends++];
      phase.success = fuzzhost::Answers(phone);
      if (phase.success)
        phase.phoneTariff = CardValue(fuzzhost::ReplyText(phone), "TARIF_PLAN_NAME");
    }
  }
  if (nextOpens()) {
    phase.signOffSent = !responses[phase.sends++].sendFails;
    phase.success = phase.signOffSent;
  }
  return phase;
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
void CheckValuesByRealm(const fuzzhost::HostCall& call, const Responses& responses,
                        int32_t realm, const SecondPhase& phase) {
  const std::string info = fuzzhost::ReplyText(responses[2]);
  FUZZ_CHECK(rules::IsAmount(call.money, CardValue(info, realm == 1 ? "MONEY"
                                                                          : "ACCOUNT_MONEY")) &&
                 rules::IsAmount(call.overdraft, CardValue(info, "ACCOUNT_OVERDRAFT")),
             "balance or overdraft not from the realm's element");
  FUZZ_CHECK(call.active == 0 && call.minutes == 0, "a web-form amount from the card service");
  const std::string tariff =
      realm == 3 ? phase.phoneTariff : CardValue(info, "TARIF_PLAN_COMMENT");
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

void CheckSecondPhase(const fuzzhost::HostCall& call, const fuzzhost::OpenFailures& opens,
                      const Responses& responses) {
  const int32_t realm = rules::Integer(
      CardValue(fuzzhost::ReplyText(responses[0]), "GetRealmIdByCardResult"));
  const SecondPhase phase = WorkOutSecondPhase(opens, responses, realm);
  FUZZ_CHECK(SendsAttempted() == phase.sends, "the phone services asked for the wrong realm");
  FUZZ_CHECK(SignOffSent() == phase.signOffSent && (!phase.signOffSent || IsSignOff(fake::Sent().back())),
             "the last call is not the sign-off");
  FUZZ_CHECK((call.result == VORN_TRUE) == phase.success,
             "the outcome is not that of the sign-off's send or the phone services");
  if (call.result == VORN_TRUE) {
    CheckValuesByRealm(call, responses, realm, phase);
  } else {
    FUZZ_CHECK(fuzzhost::IsConnectionFailure(call.error, call.errorCapacity),
               "a failed second phase without the connection-failure text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  fuzzhost::HostCall call;
  const fuzzhost::OpenFailures opens = fuzzhost::BeginQuery(input, call);
  Responses responses;
  for (size_t i = 0; i < kResponses; ++i)
    responses.push_back(fuzzhost::ConsumeResponseControls(input));
  for (fake::Response& response : responses) {
    response.body = input.ConsumeRandomLengthString();
    fake::Script().responses.push_back(response);
  }

  fuzzhost::Run(call, "7000000001", "pw");
  fuzzhost::CheckContract(call);

  const bool firstThreeAnswered = opens.FirstPhaseOpens() && fuzzhost::Answers(responses[0]) &&
                                  fuzzhost::Answers(responses[1]) &&
                                  fuzzhost::Answers(responses[2]);
  if (firstThreeAnswered) {
    CheckSecondPhase(call, opens, responses);
  } else {
    // The dialogue stops at the first failed call, without a sign-off.
    FUZZ_CHECK(SendsAttempted() == FirstPhaseCalls(opens, responses) && !SignOffSent(),
               "a call after a failed one of the first phase");
    FUZZ_CHECK(call.result == VORN_FALSE, "success after a failed first phase");
    FUZZ_CHECK(fuzzhost::IsConnectionFailure(call.error, call.errorCapacity),
               "a failed first phase without the connection-failure text");
  }
  return 0;
}

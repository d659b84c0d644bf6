// Fuzz target: one whole card-service balance check of a 10-character
// login over the fake platform, with up to five answers (open failures,
// send and read failures, statuses, first available counts and bodies)
// taken from the input: realm lookup, sign-in, card information, and the
// active-services lookup and the sign-off, as far as the dialogue gets.
//
// Besides the host contract (fuzz/HostCall.h): the first phase stops at
// its first failed call, and then no sign-off is sent and the check fails
// with the connection-failure text; after a full first phase (and with
// every connection and request opening) the sign-off is the last call and
// its send alone decides the outcome, and a successful check hands over
// the values that the realm says where to read.
//
// Input layout, as fuzz/make_seeds.py writes it: from the end, the open
// failures, the tariff and error capacities and five times the four
// response controls (fuzz/ScriptedResponse.h); from the front, the five
// bodies, each as FuzzedDataProvider's random-length string.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/HostCall.h"
#include "fuzz/ScriptedResponse.h"
#include "module/vorn_module.h"
#include "platform/fake/FakePlatform.h"
#include "text/StringHelpers.h"
#include "text/XmlText.h"

namespace {

constexpr size_t kResponses = 5;

size_t SendsAttempted() { return fake::CallsStartingWith("HttpSendRequestA(").size(); }

// How many calls the first phase makes: up to and including the first that
// gets no answer, none when its connection or request does not open.
size_t FirstPhaseCalls(const fuzzhost::OpenFailures& opens,
                       const std::vector<fake::Response>& responses) {
  if (!opens.FirstPhaseOpens()) return 0;
  size_t calls = 1;
  while (calls < 3 && fuzzhost::Answers(responses[calls - 1])) ++calls;
  return calls;
}

// The card service's values are XML text, read decoded.
Text ValueOf(const Text& reply, const char* key) { return DecodeXmlText(GetTagValue(reply, key)); }

double AmountOf(const Text& reply, const char* key) {
  return static_cast<double>(ParseFloatOrZero(ValueOf(reply, key)));
}

// The values of a successful check as the realm of the first reply says
// they are read: realm 1 has its balance in "MONEY", realm 3 its tariff
// from the phone services; day counts only for realm 2.
void CheckValuesByRealm(const fuzzhost::HostCall& call,
                        const std::vector<fake::Response>& responses, int32_t realm) {
  const Text info = fuzzhost::ReplyText(responses[2]);
  FUZZ_CHECK(call.money == AmountOf(info, realm == 1 ? "MONEY" : "ACCOUNT_MONEY") &&
                 call.overdraft == AmountOf(info, "ACCOUNT_OVERDRAFT"),
             "balance or overdraft not from the realm's element");
  FUZZ_CHECK(call.active == 0 && call.minutes == 0, "a web-form amount from the card service");
  Text tariff = ValueOf(info, "TARIF_PLAN_COMMENT");
  if (realm == 3)
    tariff = fuzzhost::Answers(responses[3])
                 ? ValueOf(fuzzhost::ReplyText(responses[3]), "TARIF_PLAN_NAME")
                 : Text();
  FUZZ_CHECK(call.tariff == fuzzhost::HostCopyOf(tariff, call.tariffCapacity),
             "the tariff not from the realm's element");
  if (realm != 2)
    FUZZ_CHECK(call.tariffDays == -1 && call.tariffDaysLeft == -1, "day counts outside realm 2");
}

bool SignOffSent() {
  for (const fake::SentRequest& sent : fake::Sent())
    if (sent.body.find("<Logoff xmlns=") != std::string::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  fuzzhost::HostCall call;
  const fuzzhost::OpenFailures opens = fuzzhost::BeginQuery(input, call);
  std::vector<fake::Response> responses;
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
  const size_t sends = SendsAttempted();
  if (!firstThreeAnswered) {
    // The dialogue stops at the first failed call, without a sign-off.
    FUZZ_CHECK(sends == FirstPhaseCalls(opens, responses) && !SignOffSent(),
               "a call after a failed one of the first phase");
    FUZZ_CHECK(call.result == VORN_FALSE, "success after a failed first phase");
    FUZZ_CHECK(fuzzhost::IsConnectionFailure(call.error, call.errorCapacity),
               "a failed first phase without the connection-failure text");
  } else if (!opens.Any()) {
    // Realm 3 asks the phone services; the sign-off comes last, and its
    // send alone decides the outcome.
    const int32_t realm =
        ParseIntOrZero(ValueOf(fuzzhost::ReplyText(responses[0]), "GetRealmIdByCardResult"));
    FUZZ_CHECK(sends == (realm == 3 ? 5u : 4u), "the phone services asked for the wrong realm");
    const bool signOffGoesOut = !responses[sends - 1].sendFails;
    FUZZ_CHECK(SignOffSent() == signOffGoesOut, "the last call is not the sign-off");
    FUZZ_CHECK((call.result == VORN_TRUE) == signOffGoesOut,
               "the outcome is not that of the sign-off's send");
    if (call.result == VORN_TRUE) {
      CheckValuesByRealm(call, responses, realm);
    } else {
      FUZZ_CHECK(fuzzhost::IsConnectionFailure(call.error, call.errorCapacity),
                 "a failed sign-off without the connection-failure text");
    }
  }
  return 0;
}

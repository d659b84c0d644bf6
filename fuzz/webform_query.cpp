// Fuzz target: one whole web-form balance check over the fake platform,
// the server's answer (open failures, send and read failures, status,
// first available count and body) taken from the input.
//
// Besides the host contract (fuzz/HostCall.h): a check stopped before a
// reply fails with the connection-failure text; an answered one succeeds
// exactly when the reply holds "<code>" and its code reads 0, and then
// hands over the reply's amounts (0 for one beyond the range of a double),
// tariff and day counts; otherwise the error text is the reply's "msg", or
// the invalid-answer text when there is no "<code>". The expected values
// come from the reading rules of fuzz/ReadingRules.h, never from the module.
//
// Input layout, as fuzz/make_seeds.py writes it: from the end, the open
// failures, the tariff and error capacities, the four response controls
// (fuzz/ScriptedResponse.h); the rest, from the front, is the body.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/HostCall.h"
#include "fuzz/ReadingRules.h"
#include "fuzz/ScriptedResponse.h"
#include "module/resources/texts.h"
#include "module/vorn_module.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeText.h"

namespace {

bool IsAmountOf(double written, const std::string& reply, const char* key) {
  return rules::IsAmount(written, rules::TagValue(reply, key));
}

int32_t NumberOf(const std::string& reply, const char* key) {
  return rules::Integer(rules::TagValue(reply, key));
}

void CheckAnsweredQuery(const fuzzhost::HostCall& call, const std::string& reply) {
  const bool hasCode = reply.find("<code>") != std::string::npos;
  const bool codeZero = hasCode && NumberOf(reply, "code") == 0;
  FUZZ_CHECK((call.result == VORN_TRUE) == codeZero, "the outcome is not the reply's code");
  if (codeZero) {
    FUZZ_CHECK(IsAmountOf(call.money, reply, "money") &&
                   IsAmountOf(call.overdraft, reply, "overdraft") &&
                   IsAmountOf(call.active, reply, "active") &&
                   IsAmountOf(call.minutes, reply, "minutes"),
               "an amount is not the reply's");
    FUZZ_CHECK(call.tariff == fuzzhost::HostCopyOf(rules::TagValue(reply, "tarif"),
                                                   call.tariffCapacity),
               "the tariff is not the reply's");
    FUZZ_CHECK(call.tariffDays == NumberOf(reply, "tarif_days") &&
                   call.tariffDaysLeft == NumberOf(reply, "tarif_days_left"),
               "a day count is not the reply's");
  } else {
    const std::string expected =
        hasCode ? rules::TagValue(reply, "msg") : fake::Cp1251FromUtf8(VORN_TEXT_5);
    FUZZ_CHECK(call.error == fuzzhost::HostCopyOf(expected, call.errorCapacity),
               "the error text is neither the reply's message nor the invalid-answer text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  fuzzhost::HostCall call;
  const fuzzhost::OpenFailures opens = fuzzhost::BeginQuery(input, call);
  fake::Response response = fuzzhost::ConsumeResponseControls(input);
  response.body = input.ConsumeRemainingBytesAsString();
  fake::Script().responses.push_back(response);

  fuzzhost::Run(call, "1234567", "secret");
  fuzzhost::CheckContract(call);

  if (opens.FirstPhaseOpens() && fuzzhost::Answers(response)) {
    CheckAnsweredQuery(call, fuzzhost::ReplyText(response));
  } else {
    FUZZ_CHECK(call.result == VORN_FALSE, "success without a reply");
    FUZZ_CHECK(fuzzhost::IsConnectionFailure(call.error, call.errorCapacity),
               "a transport failure without the connection-failure text");
  }
  // One form post at most, and never a second connection.
  FUZZ_CHECK(fake::Sent().size() <= 1, "more than one post");
  FUZZ_CHECK(fake::CallsStartingWith("InternetConnectA(").size() <= 1, "a second connection");
  return 0;
}

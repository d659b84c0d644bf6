// Fuzz target: one whole web-form balance check over the fake platform,
// the server's answer (open failures, send and read failures, status,
// first available count, Content-Length, the time its waits take, a body
// repeated to about the size limit, and the body) taken from the input.
//
// Besides the host contract (fuzz/HostCall.h): a check that gets no whole
// reply fails with the connection-failure text and the code of its cause
// (fuzz/ExchangeRules.h: a failed open, send, status or read, a body cut
// short of its Content-Length, one beyond 4 MiB, the 60-second limit); an
// answered one succeeds exactly when the reply holds "<code>" and its code
// reads 0, and then hands over the reply's amounts (0 for one beyond the
// range of a double), tariff and day counts, as the reply holds them
// (nothing decoded); otherwise the error text is the reply's "msg", or the
// invalid-answer text when there is no "<code>". Every wait is bounded by
// what remains of the check. The expected values come from the rules of
// fuzz/ReadingRules.h and fuzz/ExchangeRules.h, never from the module.
//
// Input layout, as fuzz/make_seeds.py writes it: from the end, the open
// failures, the tariff and error capacities (and the clock's start), the
// response controls (fuzz/ScriptedResponse.h); the rest, from the front, is
// the body.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/ExchangeRules.h"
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
  const fuzzhost::AnswerControls controls = fuzzhost::ConsumeResponseControls(input);
  const fake::Response response =
      fuzzhost::WithBody(controls, input.ConsumeRemainingBytesAsString());
  fake::Script().responses.push_back(response);
  const uint32_t startTick = fake::Script().tickCount;

  fuzzhost::Run(call, "1234567", "secret");
  fuzzhost::CheckContract(call);
  fuzzhost::CheckWaitBounds({response}, startTick);

  fuzzhost::CheckClock clock;
  const fuzzhost::Exchange exchange =
      opens.FirstPhaseOpens() ? fuzzhost::SendAndRead(response, clock) : fuzzhost::Exchange();
  const uint32_t code = opens.FirstPhaseOpens() ? exchange.code : fake::Script().openError;
  if (exchange.answered) {
    CheckAnsweredQuery(call, rules::ReplyText(exchange.bytes));
  } else {
    FUZZ_CHECK(call.result == VORN_FALSE, "success without a whole reply");
    FUZZ_CHECK(call.error == fuzzhost::HostCopyOf(fake::ConnectionFailure(code),
                                                  call.errorCapacity),
               "a transport failure without the connection-failure text of its code");
  }
  // One form post at most, and never a second connection.
  FUZZ_CHECK(fake::CallsStartingWith("HttpSendRequestA(").size() == (exchange.sendCalled ? 1u : 0u),
             "not the one post that the script asks for");
  FUZZ_CHECK(fake::Sent().size() <= 1, "more than one post");
  FUZZ_CHECK(fake::CallsStartingWith("InternetConnectA(").size() <= 1, "a second connection");
  return 0;
}

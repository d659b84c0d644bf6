// Reading the fake's answers from a fuzz input (fuzz/ScriptedResponse.h).
#include "fuzz/ScriptedResponse.h"

#include "fuzz/ExchangeRules.h"

namespace fuzzhost {
namespace {

// 0 means no failure, n fails the (n-1)-th call of its kind.
int FailureIndex(unsigned bits) { return bits == 0 ? -1 : static_cast<int>(bits) - 1; }

// A failed send's code: one that no other failure gives, so that the
// oracles can tell it from the check's time-out.
constexpr uint32_t kSendError = 12029;  // ERROR_INTERNET_CANNOT_CONNECT

// Scales the one-byte first count for long bodies. Pieces of at most 255 bytes would need over
// 16,000 reads to reach 4 MiB; with this unit, a count of 64 reaches it in one.
constexpr uint32_t kLongPieceUnit = 64 * 1024;
// One byte beyond the limit, so even a longLength of 0 gives a body too long to collect.
constexpr size_t kLongBodyBase = kMostCollected + 1;

void ScriptOpenFailures(const OpenFailures& failures) {
  fake::ScriptData& script = fake::Script();
  script.failOpenSession = failures.session ? 0 : -1;
  script.failConnect = failures.connect;
  script.failOpenRequest = failures.request;
}

// Never gives a negative length, which the exchange rules would take for no announcement at all.
int64_t Clamped(int64_t length) {
  return length < 0 ? 0 : length > 0xFFFFFFFFll ? 0xFFFFFFFFll : length;
}

}  // namespace

OpenFailures BeginQuery(FuzzedDataProvider& input, HostCall& call) {
  // Comes before any scripting, so that the settings below are made on a fresh fake.
  fake::Reset();
  const uint8_t bits = input.ConsumeIntegral<uint8_t>();
  OpenFailures opens;
  opens.session = bits & 1;
  // Two bits each for connect and request. With bits = 5 the session fails, connect gets
  // FailureIndex(2) = 1, its second call, and request gets -1, no failure.
  opens.connect = FailureIndex((bits >> 1) & 3);
  opens.request = FailureIndex((bits >> 3) & 3);
  ScriptOpenFailures(opens);
  call.tariffCapacity = input.ConsumeIntegral<uint8_t>();
  call.errorCapacity = input.ConsumeIntegral<uint8_t>();
  if (bits & kClockStartGiven) fake::Script().tickCount = input.ConsumeIntegral<uint32_t>();
  return opens;
}

AnswerControls ConsumeResponseControls(FuzzedDataProvider& input) {
  // These four values are consumed whatever the flags say; the optional ones follow in a fixed
  // order. An exhausted input yields zeros, which script a plain 200 answer with no failure.
  const uint8_t flags = input.ConsumeIntegral<uint8_t>();
  const uint16_t status = input.ConsumeIntegral<uint16_t>();
  const uint8_t firstAvailable = input.ConsumeIntegral<uint8_t>();
  const uint8_t failingRead = input.ConsumeIntegral<uint8_t>();
  AnswerControls controls;
  fake::Response& response = controls.response;
  response.sendFails = flags & kSendFails;
  response.sendError = kSendError;
  response.statusQueryFails = flags & kStatusQueryFails;
  response.availableFails = flags & kAvailableFails;
  response.status = (flags & kOwnStatus) ? status : 200;
  response.firstAvailable = firstAvailable;
  // Reads count from 0, so this picks one of the first four; if the body ends before that read,
  // nothing fails.
  response.failReadAt = (flags & kReadFails) ? failingRead % 4 : -1;
  if (flags & kAnnouncesLength) {
    controls.announces = true;
    controls.lengthFromLimit = input.ConsumeIntegral<uint8_t>() & 1;
    // The unsigned value is taken as signed, so 0xFFFFFFFF means one byte less than the base that
    // WithBody picks.
    controls.lengthDifference = static_cast<int32_t>(input.ConsumeIntegral<uint32_t>());
  }
  if (flags & kTakesTime) {
    response.sendMs = input.ConsumeIntegral<uint16_t>();
    response.readMs = input.ConsumeIntegral<uint16_t>();
  }
  if (flags & kLongBody) {
    controls.longBody = true;
    controls.longLength = input.ConsumeIntegral<uint8_t>();
    response.firstAvailable = firstAvailable * kLongPieceUnit;
  }
  return controls;
}

fake::Response WithBody(const AnswerControls& controls, const std::string& body) {
  fake::Response response = controls.response;
  response.body = body;
  if (controls.longBody) response.repeatedTo = kLongBodyBase + controls.longLength;
  if (controls.announces) {
    const int64_t base = controls.lengthFromLimit ? static_cast<int64_t>(kMostCollected)
                                                  : static_cast<int64_t>(fake::BodySize(response));
    response.contentLength = Clamped(base + controls.lengthDifference);
    // A long body announced within the limit would be read up to its
    // length and succeed: seconds under the instrumentation, as for a
    // reply of the limit itself (the unit tests hold both).
    if (controls.longBody && response.contentLength <= static_cast<int64_t>(kMostCollected))
      response.contentLength = kLongBodyBase + controls.longLength;
  }
  return response;
}

}  // namespace fuzzhost

#include "fuzz/ScriptedResponse.h"

#include <string.h>

#include "fuzz/ReadingRules.h"
#include "module/resources/texts.h"
#include "platform/fake/FakeText.h"

namespace fuzzhost {
namespace {

// 0 means no failure, n fails the (n-1)-th call of its kind.
int FailureIndex(unsigned bits) { return bits == 0 ? -1 : static_cast<int>(bits) - 1; }

OpenFailures ConsumeOpenFailures(FuzzedDataProvider& input) {
  const uint8_t bits = input.ConsumeIntegral<uint8_t>();
  OpenFailures failures;
  failures.session = bits & 1;
  failures.connect = FailureIndex((bits >> 1) & 3);
  failures.request = FailureIndex((bits >> 3) & 3);
  return failures;
}

void ScriptOpenFailures(const OpenFailures& failures) {
  fake::ScriptData& script = fake::Script();
  script.failOpenSession = failures.session ? 0 : -1;
  script.failConnect = failures.connect;
  script.failOpenRequest = failures.request;
}

}  // namespace

OpenFailures BeginQuery(FuzzedDataProvider& input, HostCall& call) {
  fake::Reset();
  const OpenFailures opens = ConsumeOpenFailures(input);
  ScriptOpenFailures(opens);
  call.tariffCapacity = input.ConsumeIntegral<uint8_t>();
  call.errorCapacity = input.ConsumeIntegral<uint8_t>();
  return opens;
}

fake::Response ConsumeResponseControls(FuzzedDataProvider& input) {
  const uint8_t flags = input.ConsumeIntegral<uint8_t>();
  const uint16_t status = input.ConsumeIntegral<uint16_t>();
  const uint8_t firstAvailable = input.ConsumeIntegral<uint8_t>();
  const uint8_t failingRead = input.ConsumeIntegral<uint8_t>();
  fake::Response response;
  response.sendFails = flags & kSendFails;
  response.statusQueryFails = flags & kStatusQueryFails;
  response.availableFails = flags & kAvailableFails;
  response.status = (flags & kOwnStatus) ? status : 200;
  response.firstAvailable = firstAvailable;
  response.failReadAt = (flags & kReadFails) ? failingRead % 4 : -1;
  return response;
}

bool Answers(const fake::Response& response) {
  if (response.sendFails || response.statusQueryFails || response.status != 200 ||
      response.availableFails || response.body.empty())
    return false;
  // The reads: pieces of the first available count, then the one that
  // finds the end. A failing one among them fails the response.
  const size_t size = response.body.size();
  size_t piece = size;
  if (response.firstAvailable != 0 && response.firstAvailable < piece)
    piece = response.firstAvailable;
  const size_t reads = (size + piece - 1) / piece + 1;
  return response.failReadAt < 0 || static_cast<size_t>(response.failReadAt) >= reads;
}

std::string ReplyBytes(const fake::Response& response) { return response.body; }

std::string ReplyText(const fake::Response& response) {
  return rules::ReplyText(ReplyBytes(response));
}

std::string ConnectionFailurePrefix() {
  const std::string text = fake::Cp1251FromUtf8(VORN_TEXT_4);
  return text.substr(0, text.find("%d"));
}

bool IsConnectionFailure(const char* text, uint32_t capacity) {
  const std::string prefix = ConnectionFailurePrefix();
  const size_t room = (capacity == 0 ? 1024 : capacity) - 1;
  const size_t length = strlen(text);
  const size_t compared = length < prefix.size() ? length : prefix.size();
  const size_t expected = room < prefix.size() ? room : prefix.size();
  return length >= expected && prefix.compare(0, compared, text, compared) == 0;
}

}  // namespace fuzzhost

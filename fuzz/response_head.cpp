// Fuzz target: a response head of any shape, or a Content-Length of any
// text, as the module checks it (fuzz/ExchangeRules.h, HeadRules, stated
// without the module's code):
// - ParseResponseHead accepts exactly the heads that the rules accept, and
//   then knows the length they announce;
// - ReadResponse over the fake, with that head and a body of 0 to 255
//   bytes, reads no byte of a head refused (12152, also for a head beyond
//   64 KiB), fails a body shorter than the length (12031), and otherwise
//   gives the body up to the length (an empty one for a length of 0 or an
//   empty body), never a byte past it.
//
// Input layout: from the end, a mode byte (bit 0: the rest is the value of
// a Content-Length line in an otherwise plain head) and the body's size;
// from the front, the head or that value.
#include <fuzzer/FuzzedDataProvider.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "billing/F_Types.h"
#include "fuzz/ExchangeRules.h"
#include "fuzz/FuzzCheck.h"
#include "http/HttpExchange.h"
#include "http/ResponseHead.h"
#include "platform/fake/FakePlatform.h"

namespace {

constexpr size_t kMostHead = 64 * 1024;  // with its zero

void CheckParse(const std::string& head) {
  TBodyFraming framing;
  const bool accepted = ParseResponseHead(head.data(), head.size(), MaxResponseBytes, framing);
  const fuzzhost::HeadVerdict verdict = fuzzhost::HeadRules(head);
  FUZZ_CHECK(accepted == verdict.accepted, "a head accepted or refused against the rules");
  FUZZ_CHECK(!accepted || (framing.lengthKnown == verdict.lengthKnown &&
                           (!verdict.lengthKnown || framing.length == verdict.length)),
             "not the length that the head announces");
}

void CheckRead(const std::string& head, size_t bodySize) {
  fake::Reset();
  fake::Response response;
  response.head = head;
  response.body = std::string(bodySize, 'b');
  fake::Script().responses.push_back(response);
  const std::string seen = fake::HeadOf(response);
  fuzzhost::HeadVerdict verdict = fuzzhost::HeadRules(seen);
  if (seen.size() + 1 > kMostHead) verdict = fuzzhost::HeadVerdict();
  platform::InetHandle request = OpenRequest(OpenConnection(OpenSession(), "h", 80), "/", 0);
  const TDeadline deadline = StartDeadline();
  FUZZ_CHECK(SendRequest(request, "body", deadline), "the fake's send failed");
  TByteArr body;
  const bool read = ReadResponse(request, body, deadline);
  const uint32_t code = platform::GetLastError();
  const std::string bytes(reinterpret_cast<const char*>(body.Data()), body.Length());
  if (!verdict.accepted) {
    FUZZ_CHECK(!read && code == fuzzhost::kNotAnAnswerCode, "a refused head without 12152");
    FUZZ_CHECK(fake::CallsStartingWith("InternetReadFile").empty(), "a refused head's body read");
  } else if (!verdict.lengthKnown) {
    FUZZ_CHECK(read && bytes == response.body, "a body without a length not read to its end");
  } else if (verdict.length > bodySize) {
    FUZZ_CHECK(!read && code == fuzzhost::kCutCode, "a body shorter than its length not cut");
  } else {
    FUZZ_CHECK(read && bytes == response.body.substr(0, verdict.length),
               "not the body up to its announced length");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint8_t mode = input.ConsumeIntegral<uint8_t>();
  const size_t bodySize = input.ConsumeIntegral<uint8_t>();
  std::string head = input.ConsumeRemainingBytesAsString();
  if (mode & 1) head = "HTTP/1.1 200 OK\r\nContent-Length:" + head + "\r\n\r\n";
  CheckParse(head);
  CheckRead(head, bodySize);
  return 0;
}

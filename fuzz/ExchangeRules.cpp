// The rules of one exchange for the query oracles (fuzz/ExchangeRules.h),
// written from the module's documented behaviour and the fake's script.
#include "fuzz/ExchangeRules.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>

#include "fuzz/FuzzCheck.h"

namespace fuzzhost {
namespace {

// Works on its own copy, so sendCalled keeps its value and bytes stays empty, as ReadPieces fills
// it only after its last test.
Exchange Failed(Exchange exchange, uint32_t code) {
  exchange.answered = false;
  exchange.code = code;
  return exchange;
}

// The code that a failure leaves where the platform named none: that of
// its last, successful call.
uint32_t QuietCode() { return fake::Script().successError; }

// The reads of a body once its first availability query gave `first`
// bytes; `exchange` is answered when they end well.
Exchange ReadPieces(Exchange exchange, const fake::Response& response, size_t first,
                    CheckClock& clock) {
  const size_t size = fake::BodySize(response);
  // The piece size stays fixed for the whole body. With 10 bytes and a first count of 4 the reads
  // give 4, 4, 2 and 0; the 0 ends the loop after seven waits of readMs: four reads and the three
  // availability queries between them.
  const size_t piece = std::min(first, kMostCollected);
  size_t collected = 0;
  for (int read = 0;; ++read) {
    clock.passedMs += response.readMs;
    // Time is tested before the scripted failure, so a read that fails just as time runs out
    // leaves the time-out code and not readError.
    if (clock.Up()) return Failed(exchange, kTimeUpCode);
    if (read == response.failReadAt) return Failed(exchange, response.readError);
    const size_t count = std::min(piece, size - collected);
    if (count == 0) break;
    // Exactly 4 MiB is accepted. A longer body fails only at the read that passes the limit, once
    // the waits for the earlier pieces have been counted.
    if (collected + count > kMostCollected) return Failed(exchange, kTooLongCode);
    collected += count;
    clock.passedMs += response.readMs;  // the availability query after it
    if (clock.Up()) return Failed(exchange, kTimeUpCode);
  }
  // A negative length means that none was announced; its sign is tested first because the cast
  // would turn -1 into a huge count. More bytes than announced are no failure.
  if (response.contentLength >= 0 && collected < static_cast<uint64_t>(response.contentLength))
    return Failed(exchange, kCutCode);
  exchange.answered = true;
  exchange.bytes = fake::BodyBytes(response);
  return exchange;
}

// The request handle that a logged call names: what stands between its
// "(" and the first ",".
std::string HandleOf(const std::string& call) {
  const size_t open = call.find('(');
  const size_t comma = call.find(',', open);
  // A call with a single argument has no comma and gives an empty name, which CheckWaitBounds
  // skips.
  return open == std::string::npos || comma == std::string::npos
             ? std::string()
             : call.substr(open + 1, comma - open - 1);
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// The time-outs set on each request since its last wait, by option.
using OptionsSet = std::map<std::string, std::map<uint32_t, uint32_t>>;

void CheckBound(OptionsSet& options, const std::string& request, const CheckClock& clock,
                std::initializer_list<uint32_t> needed) {
  FUZZ_CHECK(!clock.Up(), "a wait started after the check's time was up");
  const uint32_t bound = clock.NextWaitBound();
  std::map<uint32_t, uint32_t>& set = options[request];
  for (uint32_t option : needed) {
    const auto found = set.find(option);
    FUZZ_CHECK(found != set.end() && found->second == bound,
               "a wait not bounded by the step time-out or what remains of the check");
  }
  // Emptied so that the next wait on this request needs its options set anew, even when the bound
  // has not changed.
  set.clear();
}

}  // namespace

uint32_t CheckClock::NextWaitBound() const {
  // With 20000 ms passed this gives 10000, with 55000 it gives 5000. Testing Up() first keeps the
  // unsigned subtraction from wrapping.
  const uint64_t remaining = Up() ? 0 : kCheckLimitMs - passedMs;
  return static_cast<uint32_t>(std::min<uint64_t>(remaining, kStepTimeoutMs));
}

Exchange SendOnly(const fake::Response& response, CheckClock& clock) {
  Exchange exchange;
  if (clock.Up()) return Failed(exchange, kTimeUpCode);
  // Set before the outcome is known, since a send that fails or runs out of time has used up its
  // answer too.
  exchange.sendCalled = true;
  clock.passedMs += response.sendMs;
  if (clock.Up()) return Failed(exchange, kTimeUpCode);
  if (response.sendFails) return Failed(exchange, response.sendError);
  exchange.answered = true;
  return exchange;
}

Exchange SendAndRead(const fake::Response& response, CheckClock& clock) {
  Exchange exchange = SendOnly(response, clock);
  if (!exchange.answered) return exchange;
  if (response.statusQueryFails) return Failed(exchange, response.statusError);
  if (response.status != 200) return Failed(exchange, QuietCode());
  if (response.contentLength > static_cast<int64_t>(kMostCollected))
    return Failed(exchange, kTooLongCode);
  clock.passedMs += response.readMs;  // the first availability query
  if (clock.Up()) return Failed(exchange, kTimeUpCode);
  if (response.availableFails) return Failed(exchange, kAvailableFailsCode);
  const size_t size = fake::BodySize(response);
  // A firstAvailable of 0 stands for the whole body, so `first` is 0 only when the body is empty,
  // and that fails even if a length of 0 was announced.
  const size_t first = response.firstAvailable != 0 ? std::min<size_t>(response.firstAvailable, size)
                                                    : size;
  if (first == 0) return Failed(exchange, QuietCode());
  return ReadPieces(exchange, response, first, clock);
}

void CheckWaitBounds(const std::vector<fake::Response>& answers, uint32_t startTick) {
  OptionsSet options;
  std::map<std::string, const fake::Response*> answerOf;
  CheckClock clock;
  size_t sends = 0;
  for (const std::string& call : fake::Calls()) {
    const std::string request = HandleOf(call);
    if (!StartsWith(request, "request")) continue;
    if (StartsWith(call, "InternetSetOptionA(")) {
      unsigned option = 0, value = 0;
      FUZZ_CHECK(sscanf(call.c_str() + call.find(',') + 1, " %u, %u", &option, &value) == 2,
                 "an option call the harness cannot read");
      options[request][option] = value;
    } else if (StartsWith(call, "HttpSendRequestA(")) {
      CheckBound(options, request, clock,
                 {platform::INTERNET_OPTION_CONNECT_TIMEOUT, platform::INTERNET_OPTION_SEND_TIMEOUT,
                  platform::INTERNET_OPTION_RECEIVE_TIMEOUT});
      FUZZ_CHECK(sends < answers.size(), "more sends than answers");
      // Answers are paired with sends by order, whichever handle sends. The pointer leads into the
      // caller's vector, and a handle that sends again moves on to its newer answer.
      answerOf[request] = &answers[sends++];
      clock.passedMs += answerOf[request]->sendMs;
    } else if (StartsWith(call, "InternetQueryDataAvailable(") ||
               StartsWith(call, "InternetReadFile(")) {
      // Has to precede the use of answerOf[request] below, which would insert a null pointer for a
      // handle that has sent nothing.
      FUZZ_CHECK(answerOf.count(request) == 1, "a read before the send");
      CheckBound(options, request, clock, {platform::INTERNET_OPTION_RECEIVE_TIMEOUT});
      clock.passedMs += answerOf[request]->readMs;
    }
  }
  // The 32-bit difference holds across a wrap of the tick count: from 0xFFFFFF00 to 0x100 it gives
  // 512 ms.
  FUZZ_CHECK(clock.passedMs == static_cast<uint32_t>(fake::Script().tickCount - startTick),
             "the harness's clock is not the fake's");
}

}  // namespace fuzzhost

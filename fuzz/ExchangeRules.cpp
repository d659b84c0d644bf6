// The rules of one exchange for the query oracles (fuzz/ExchangeRules.h),
// written from the module's documented behaviour and the fake's script.
#include "fuzz/ExchangeRules.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <regex>

#include "fuzz/FuzzCheck.h"

namespace fuzzhost {
namespace {

// Works on its own copy, so a sendCalled set before the failure survives into the result.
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
  // A negative contentLength stands for a reply that announces no length.
  const bool announced = response.contentLength >= 0;
  const size_t length = announced ? static_cast<size_t>(response.contentLength) : 0;
  // What the server sends that may be read: up to the announced length.
  const size_t size = announced ? std::min(fake::BodySize(response), length)
                                : fake::BodySize(response);
  // The first availability answer fixes the size of every later read; the queries between reads
  // cost time but do not change it.
  const size_t piece = std::min(first, kMostCollected);
  size_t collected = 0;
  // An announced length ends the loop without another read; otherwise only an empty read does.
  // With 10 bytes announced, 6 sent and 4 available first, the reads give 4, 2 and 0, and 6 < 10
  // then fails as cut.
  for (int read = 0; !announced || collected < length; ++read) {
    clock.passedMs += response.readMs;
    // Time is tested before the read's own failure, so a read that fails too late gives the
    // time-up code, not readError.
    if (clock.Up()) return Failed(exchange, kTimeUpCode);
    if (read == response.failReadAt) return Failed(exchange, response.readError);
    const size_t count = std::min(piece, size - collected);
    if (count == 0) break;
    // Collecting exactly kMostCollected bytes still passes. Only an unannounced body can get here
    // with more, since SendAndRead refuses a longer announced length before reading.
    if (collected + count > kMostCollected) return Failed(exchange, kTooLongCode);
    collected += count;
    // Charged after the last piece too, so a complete body can still run out of time. Ten
    // announced bytes in pieces of 4 cost three reads and three queries, besides the first query
    // that SendAndRead charges.
    clock.passedMs += response.readMs;  // the availability query after it
    if (clock.Up()) return Failed(exchange, kTimeUpCode);
  }
  if (announced && collected < length) return Failed(exchange, kCutCode);
  exchange.answered = true;
  exchange.bytes = fake::BodyBytes(response).substr(0, size);
  return exchange;
}

// The request handle that a logged call names: what stands between its
// "(" and the first ",".
std::string HandleOf(const std::string& call) {
  // A call with no comma after its "(" gives the empty string, which CheckWaitBounds then skips as
  // naming no request.
  const size_t open = call.find('(');
  const size_t comma = call.find(',', open);
  return open == std::string::npos || comma == std::string::npos
             ? std::string()
             : call.substr(open + 1, comma - open - 1);
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// The time-outs set on each request since its last wait, by option.
using OptionsSet = std::map<std::string, std::map<uint32_t, uint32_t>>;

// Checks one wait against the clock as it stood before that wait, so the caller must add the
// wait's duration only afterwards.
void CheckBound(OptionsSet& options, const std::string& request, const CheckClock& clock,
                std::initializer_list<uint32_t> needed) {
  FUZZ_CHECK(!clock.Up(), "a wait started after the check's time was up");
  const uint32_t bound = clock.NextWaitBound();
  std::map<uint32_t, uint32_t>& set = options[request];
  for (uint32_t option : needed) {
    const auto found = set.find(option);
    // The value must equal the bound exactly; a shorter time-out fails the check as a longer one
    // does.
    FUZZ_CHECK(found != set.end() && found->second == bound,
               "a wait not bounded by the step time-out or what remains of the check");
  }
  // Forgetting the options makes the next wait on this request need time-outs set anew, as less of
  // the check may remain by then.
  set.clear();
}

// The head's lines, split at LF, each without one CR at its end.
std::vector<std::string> LinesOf(const std::string& head) {
  std::vector<std::string> lines;
  // A final LF adds no empty line, but an empty line inside the head is kept, because HeadRules
  // stops there.
  for (size_t start = 0; start < head.size();) {
    const size_t feed = head.find('\n', start);
    std::string line = head.substr(start, feed == std::string::npos ? std::string::npos
                                                                    : feed - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  return lines;
}

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string WithoutBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsLength(const std::string& value, uint64_t& length) {
  if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) return false;
  // Leading zeros go before the digits are counted, so "0000000012" reads as 12, while a longer
  // number is refused before stoull could throw for overflow.
  const size_t first = value.find_first_not_of('0');
  const std::string digits = first == std::string::npos ? "0" : value.substr(first);
  if (digits.size() > 7) return false;  // more than 4 MiB has 7 digits at most
  // Written even when the value then proves too large, so length counts only when the result is
  // true.
  length = std::stoull(digits);
  return length <= kMostCollected;
}

}  // namespace

HeadVerdict HeadRules(const std::string& head) {
  HeadVerdict verdict;
  const std::vector<std::string> lines = LinesOf(head);
  // The whole line must match: "HTTP/1.1 200" passes without a reason phrase, "HTTP/1.1 2000" does
  // not. The class [\s\S] also takes a stray CR, which "." would not.
  static const std::regex status("HTTP/1\\.[0-9] [0-9]{3}( [\\s\\S]*)?");
  if (lines.empty() || !std::regex_match(lines[0], status)) return verdict;
  static const std::regex lengthWithBlanks("content-length[ \t]+");
  std::vector<std::string> lengths;
  bool encoded = false;
  for (size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
    const size_t colon = lines[i].find(':');
    if (colon == std::string::npos) continue;
    const std::string name = AsciiLower(lines[i].substr(0, colon));
    if (name == "content-length") lengths.push_back(WithoutBlanks(lines[i].substr(colon + 1)));
    // The pushed words are no number, so IsLength refuses them, and beside a proper length they
    // make a second entry; either way the head is refused unless a transfer encoding is present.
    if (std::regex_match(name, lengthWithBlanks)) lengths.push_back("a blank before the colon");
    if (name == "transfer-encoding") encoded = true;
  }
  // A transfer encoding outweighs any length lines, even malformed or repeated ones: the head is
  // accepted with no length known.
  if (encoded || lengths.empty()) {
    verdict.accepted = true;
    return verdict;
  }
  // Two length lines are refused even when they agree.
  verdict.accepted = lengths.size() == 1 && IsLength(lengths[0], verdict.length);
  verdict.lengthKnown = verdict.accepted;
  return verdict;
}

uint32_t CheckClock::NextWaitBound() const {
  // The subtraction runs only while time is left, so a used-up check gives 0.
  const uint64_t remaining = Up() ? 0 : kCheckLimitMs - passedMs;
  return static_cast<uint32_t>(std::min<uint64_t>(remaining, kStepTimeoutMs));
}

Exchange SendOnly(const fake::Response& response, CheckClock& clock) {
  Exchange exchange;
  if (clock.Up()) return Failed(exchange, kTimeUpCode);
  // Set before the outcome is known, so a send that fails or overruns still counts as called,
  // unlike one that time forbade.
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
  // No platform call failed here, so the code is the one that a successful call leaves.
  if (response.status != 200) return Failed(exchange, QuietCode());
  if (response.contentLength > static_cast<int64_t>(kMostCollected))
    return Failed(exchange, kTooLongCode);
  exchange.answered = true;  // with no bytes, unless some are read below
  // An announced empty body is answered without an availability query, so no read time is charged.
  if (response.contentLength == 0) return exchange;
  clock.passedMs += response.readMs;  // the first availability query
  if (clock.Up()) return Failed(exchange, kTimeUpCode);
  if (response.availableFails) return Failed(exchange, kAvailableFailsCode);
  const size_t size = fake::BodySize(response);
  // A firstAvailable of 0 means that the whole body is available at once.
  const size_t first = response.firstAvailable != 0 ? std::min<size_t>(response.firstAvailable, size)
                                                    : size;
  // Nothing to read is a cut reply if a length was announced, and otherwise a valid empty answer.
  if (first == 0) return response.contentLength > 0 ? Failed(exchange, kCutCode) : exchange;
  return ReadPieces(exchange, response, first, clock);
}

// Replays the fake's call log on a clock of its own, pairing the sends with `answers` in order. A
// request handle used for several sends takes the times of its latest answer.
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
      // A non-empty request name proves that the call has a comma, so the scan starts right behind
      // the handle.
      FUZZ_CHECK(sscanf(call.c_str() + call.find(',') + 1, " %u, %u", &option, &value) == 2,
                 "an option call the harness cannot read");
      // A repeated option overwrites the earlier value, so the last one set before the wait is
      // what counts.
      options[request][option] = value;
    } else if (StartsWith(call, "HttpSendRequestA(")) {
      CheckBound(options, request, clock,
                 {platform::INTERNET_OPTION_CONNECT_TIMEOUT, platform::INTERNET_OPTION_SEND_TIMEOUT,
                  platform::INTERNET_OPTION_RECEIVE_TIMEOUT});
      FUZZ_CHECK(sends < answers.size(), "more sends than answers");
      answerOf[request] = &answers[sends++];
      clock.passedMs += answerOf[request]->sendMs;
    } else if (StartsWith(call, "InternetQueryDataAvailable(") ||
               StartsWith(call, "InternetReadFile(")) {
      FUZZ_CHECK(answerOf.count(request) == 1, "a read before the send");
      CheckBound(options, request, clock, {platform::INTERNET_OPTION_RECEIVE_TIMEOUT});
      clock.passedMs += answerOf[request]->readMs;
    }
  }
  // The unsigned 32-bit difference holds even when the tick counter wraps: from 4294967290 to 10
  // is 16 ms.
  FUZZ_CHECK(clock.passedMs == static_cast<uint32_t>(fake::Script().tickCount - startTick),
             "the harness's clock is not the fake's");
}

}  // namespace fuzzhost

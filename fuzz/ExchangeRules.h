// What the module makes of one request and the answer scripted for it,
// stated on their own for the query oracles: the check's clock and its
// 60-second limit, the bound of every wait, the 4 MiB limit of a body, a
// failed or cut read, and the code that each failure leaves in the
// connection-failure text. Nothing here calls the module.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"

namespace fuzzhost {

// How long a whole check may take, and the most that one wait may take.
constexpr uint32_t kCheckLimitMs = 60000;
constexpr uint32_t kStepTimeoutMs = 10000;
// The most of a response body that is collected.
constexpr size_t kMostCollected = 4u * 1024 * 1024;

// Codes of the connection-failure text.
constexpr uint32_t kTimeUpCode = 12002;   // the check's time is up
constexpr uint32_t kCutCode = 12031;      // fewer bytes than the Content-Length
constexpr uint32_t kTooLongCode = 12152;  // a body beyond the most collected
// A head or a card reply that is not a whole answer.
constexpr uint32_t kNotAnAnswerCode = 12152;
// What the fake's InternetQueryDataAvailable fails with.
constexpr uint32_t kAvailableFailsCode = 12030;

// The time that a check has taken: the sum of the waits of the fake (each
// send, availability query and read of a response moves its clock by the
// response's sendMs or readMs). Time is up once 60 s have passed.
struct CheckClock {
  uint64_t passedMs = 0;
  bool Up() const { return passedMs >= kCheckLimitMs; }
  // The time-out of the next wait: the step time-out, or what remains of
  // the check when that is less.
  uint32_t NextWaitBound() const;
};

// What the module makes of a response head (a status line, header lines,
// an empty line; lines end at LF, a CR before it dropped): accepted when
// the first line is "HTTP/1.", a digit, a space and three digits, alone
// or followed by a space and anything (no header line need follow); and,
// unless a header named Transfer-Encoding (any case, right before its
// colon) is among the lines before the first empty one, when at most one
// is named Content-Length, with no space or tab between the name and its
// colon, and its value without the spaces and tabs around it is one or
// more digits of a number no greater than the most collected. That length
// is then known.
struct HeadVerdict {
  bool accepted = false;
  bool lengthKnown = false;
  uint64_t length = 0;
};
HeadVerdict HeadRules(const std::string& head);

// One request as the module sends it and reads its answer.
struct Exchange {
  bool sendCalled = false;  // HttpSendRequestA was called (the answer used)
  bool answered = false;    // the whole reply read (for a send alone: sent)
  uint32_t code = 0;        // the failure's code when not answered
  std::string bytes;        // the reply's bytes when answered
};

// The send and the reading of its response, in the module's order: no send
// once time is up; the send's wait; the status; an announced length beyond
// the most collected fails without a read; an announced length of 0 is an
// empty answer, without a wait; the first availability query (no bytes: an
// empty answer, or a cut one when a length was announced); reads of pieces of
// the first available count (never more than the most collected at once,
// nor than the announced length still lacks), each followed by an
// availability query, until a read gives nothing or the announced length
// is in; a read failing at its number fails with its error; more than the
// most collected fails; at the end fewer bytes than announced fail. Bytes
// past the announced length are not read. After every wait a check whose time
// is up fails with the time-out code, whatever else that wait did. The
// codes of failures the platform does not name are its code after a
// successful call (the fake's successError).
Exchange SendAndRead(const fake::Response& response, CheckClock& clock);

// The send alone, as for the sign-off, whose reply is not read.
Exchange SendOnly(const fake::Response& response, CheckClock& clock);

// Goes through the calls that the check made (fake::Calls()) with the
// answers in the order they were scripted, and checks that before every
// wait the module set that request's time-outs (before a send: connect,
// receive and send; before an availability query or a read: receive) to
// the bound of the wait, that no wait started once time was up, and that
// the fake's clock moved as the answers say.
void CheckWaitBounds(const std::vector<fake::Response>& answers, uint32_t startTick);

}  // namespace fuzzhost

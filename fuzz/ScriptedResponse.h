// What the fake internet client answers, read from a fuzz input. Both
// query targets use the same layout, which fuzz/make_seeds.py writes for
// the seeds: every control byte is taken from the end of the input (as
// FuzzedDataProvider takes integers), every body from the front. Controls
// added later are read only when a flag bit that used to be free asks for
// them, so that inputs written before keep their meaning.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/HostCall.h"
#include "platform/fake/FakePlatform.h"

namespace fuzzhost {

// One byte: bit 0 fails the internet session; bits 1-2 and 3-4 fail the
// n-th connection and the n-th request (0: none, n: the (n-1)-th); bit 5
// starts the clock at a 32-bit tick count that follows the capacities
// (otherwise at 0). Bits 6 and 7 are free.
struct OpenFailures {
  bool session = false;
  int connect = -1;
  int request = -1;
  // Whether the first connection and request of a query open.
  bool FirstPhaseOpens() const { return !session && connect != 0 && request != 0; }
};
constexpr uint8_t kClockStartGiven = 32;

// The start of a query target: a fresh fake, the open failures scripted,
// the tariff and error capacities of the call (a byte each), and the
// clock's start.
OpenFailures BeginQuery(FuzzedDataProvider& input, HostCall& call);

// The bits of a response's flag byte.
enum ResponseFlag : uint8_t {
  kSendFails = 1,         // HttpSendRequestA fails
  kStatusQueryFails = 2,  // HttpQueryInfoA fails
  kAvailableFails = 4,    // InternetQueryDataAvailable fails
  kOwnStatus = 8,         // the status is the next value instead of 200
  kReadFails = 16,        // the read numbered by the last value fails
  // A Content-Length header: a byte (bit 0: counted from the size limit,
  // otherwise from the body's length) and a signed 32-bit difference.
  kAnnouncesLength = 32,
  // The waits take time: the send's and that of each availability query
  // and each read, two 16-bit counts of milliseconds.
  kTakesTime = 64,
  // The body is repeated up to a length beyond the size limit: 4 MiB + 1
  // plus a byte; the first available count then counts 64 KiB units. (A
  // reply of the limit itself succeeds, and reading its values costs
  // seconds under the fuzzer's instrumentation: the unit tests hold it; so
  // a long body's announced length, if any, also lies beyond the limit.)
  kLongBody = 128,
};

// The controls of one response, read before its body.
struct AnswerControls {
  fake::Response response;  // without its body and Content-Length
  bool announces = false;
  bool lengthFromLimit = false;
  int32_t lengthDifference = 0;
  bool longBody = false;
  uint8_t longLength = 0;
};

// The controls of one response: the flags, a 16-bit status, the first
// available count (0: the whole body), the number of the read that fails
// (0 to 3), then those that the flags ask for.
AnswerControls ConsumeResponseControls(FuzzedDataProvider& input);

// The response that the controls make of the body.
fake::Response WithBody(const AnswerControls& controls, const std::string& body);

}  // namespace fuzzhost

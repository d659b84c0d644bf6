// What the fake internet client answers, read from a fuzz input, and what
// the module reads of it. Both query targets use the same layout, which
// fuzz/make_seeds.py writes for the seeds: every control byte is taken from
// the end of the input (as FuzzedDataProvider takes integers), every body
// from the front.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/HostCall.h"
#include "platform/fake/FakePlatform.h"

namespace fuzzhost {

// One byte: bit 0 fails the internet session; bits 1-2 and 3-4 fail the
// n-th connection and the n-th request (0: none, n: the (n-1)-th).
struct OpenFailures {
  bool session = false;
  int connect = -1;
  int request = -1;
  bool Any() const { return session || connect >= 0 || request >= 0; }
  // Whether the first connection and request of a query open.
  bool FirstPhaseOpens() const { return !session && connect != 0 && request != 0; }
};

// The start of a query target: a fresh fake, the open failures scripted,
// and the tariff and error capacities of the call (a byte each).
OpenFailures BeginQuery(FuzzedDataProvider& input, HostCall& call);

// The bits of a response's flag byte. Bits 5 to 7 are free; seeds leave
// them 0.
enum ResponseFlag : uint8_t {
  kSendFails = 1,         // HttpSendRequestA fails
  kStatusQueryFails = 2,  // HttpQueryInfoA fails
  kAvailableFails = 4,    // InternetQueryDataAvailable fails
  kOwnStatus = 8,         // the status is the next value instead of 200
  kReadFails = 16,        // the read numbered by the last value fails
};

// Four control values of one response, body left empty: the flags, a
// 16-bit status, the first available count (0: the whole body) and the
// number of the read that fails (0 to 3).
fake::Response ConsumeResponseControls(FuzzedDataProvider& input);

// Whether the module takes this response as answered: sent, status 200, at
// least one byte available, and no read failing before the end of the body.
bool Answers(const fake::Response& response);

// The bytes that the module's reads collect of an answered response: the
// whole body (a read that fails fails the response).
std::string ReplyBytes(const fake::Response& response);

// The reply text that the module makes of those bytes (rules::ReplyText).
std::string ReplyText(const fake::Response& response);

// The connection-failure text without its code, in code page 1251.
std::string ConnectionFailurePrefix();

// Whether the zero-terminated text is the connection-failure text as a
// buffer of that capacity (1024 for 0) receives it: it starts as that text
// does, up to its code, and is cut only where the buffer ends.
bool IsConnectionFailure(const char* text, uint32_t capacity);

}  // namespace fuzzhost

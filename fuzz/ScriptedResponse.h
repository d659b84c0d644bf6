// What the fake internet client answers, read from a fuzz input, and what
// the module reads of it. Both query targets use the same layout, which fuzz/make_seeds.py writes for the
// seeds: every control byte is taken from the end of the input (as
// FuzzedDataProvider takes integers), every body from the front.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/HostCall.h"
#include "platform/fake/FakePlatform.h"
#include "text/Text.h"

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

// Four control values of one response, body left empty:
// flags (bit 0 the send fails, bit 1 the status query fails, bit 2 the
// query of available bytes fails, bit 3 the status is the next value
// instead of 200, bit 4 the read numbered by the last value fails), a
// 16-bit status, the first available count (0: the whole body) and the
// number of the read that fails (0 to 3).
fake::Response ConsumeResponseControls(FuzzedDataProvider& input);

// Whether ReadResponse gives true for this response: sent, status 200, at
// least one byte available, and no read failing before the end of the body.
bool Answers(const fake::Response& response);

// The reply text that the module makes of an answered response: its whole
// body through ResponseToText, whose reading is checked by the
// response_text target.
Text ReplyText(const fake::Response& response);

// The connection-failure text without its code, in code page 1251.
std::string ConnectionFailurePrefix();

// Whether the zero-terminated text is the connection-failure text as a
// buffer of that capacity (1024 for 0) receives it: it starts as that text
// does, up to its code, and is cut only where the buffer ends.
bool IsConnectionFailure(const char* text, uint32_t capacity);

}  // namespace fuzzhost

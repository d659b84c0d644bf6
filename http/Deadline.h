// The time limit of one balance check. Every wait inside a check is bounded
// by what remains of it, and a check whose time is up gives up with the
// platform's time-out code.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// How long one whole check may take, in milliseconds.
constexpr uint32_t CheckTimeLimitMs = 60000;

// When a check started, on the platform's tick count. The tick count
// wraps: only the time passed since the start is read.
struct TDeadline {
  uint32_t StartTick;
};

// A check's limit that starts now.
TDeadline StartDeadline();

// Milliseconds left of the limit; 0 once it has passed.
uint32_t RemainingMs(const TDeadline& deadline);

// True while time remains. Once it is up: false, with the platform's
// time-out code as the last error, whatever code a step left there.
bool TimeLeft(const TDeadline& deadline);

// Sets the request's connect, receive and send time-outs, before a send,
// or its receive time-out alone, before a read, to the step time-out or to
// what remains of the check, whichever is less. Once nothing remains they
// set nothing and give false, with the time-out code as the last error.
bool BoundSendWaits(platform::InetHandle request, const TDeadline& deadline);
bool BoundReceiveWait(platform::InetHandle request, const TDeadline& deadline);

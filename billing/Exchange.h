// The step pattern, reading reply values whole, and one request/response
// exchange on a request handle.
#pragma once

#include "billing/ReplyValues.h"
#include "billing/TBillingInfo.h"
#include "http/HttpExchange.h"

// Stores a network step's outcome in Success and captures the error text
// at once, whatever the outcome; gives Success.
inline bool Step(TBillingInfo& info, bool outcome) {
  info.Success = outcome;
  CaptureError(info.ErrorText);
  return info.Success;
}

inline bool Step(TBillingInfo& info, platform::InetHandle handle) {
  return Step(info, handle != nullptr);
}

// Ends the query as a failed step when memory ran out: the connection-
// failure text with ERROR_NOT_ENOUGH_MEMORY. Gives false.
inline bool StepOutOfMemory(TBillingInfo& info) {
  return Step(info, FailWith(platform::ERROR_NOT_ENOUGH_MEMORY));
}

// Gives whether the values were read whole; otherwise the query ends as
// out of memory.
inline bool ReadWhole(TBillingInfo& info, const ReplyValues& values) {
  return !values.Failed() || StepOutOfMemory(info);
}

// Adds the headers, sends the body and, while Success holds, reads the
// response into `responseText`, every wait bounded by the deadline. Gives
// Success.
bool RunExchange(TBillingInfo& info, platform::InetHandle request,
                 const Text& host, const Text& body, int contentTypeIndex,
                 int headerMode, const TDeadline& deadline, Text& responseText);

// One request/response exchange on a request handle, with the step pattern.
#include "billing/Exchange.h"

// Runs one exchange and stops at the first step that fails, leaving its error in info. The reply
// text is assigned only after the whole response was read, and a failed conversion ends as out of
// memory.
bool RunExchange(TBillingInfo& info, platform::InetHandle request,
                 const Text& host, const Text& body, int contentTypeIndex,
                 int headerMode, const TDeadline& deadline, Text& responseText) {
  AddRequestHeaders(request, host, body, contentTypeIndex, headerMode);
  if (!Step(info, SendRequest(request, body, deadline))) return false;
  TByteArr response;
  if (!Step(info, ReadResponse(request, response, deadline))) return false;
  responseText = ResponseToText(response);
  if (responseText.Failed()) return StepOutOfMemory(info);
  return true;
}

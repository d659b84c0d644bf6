#include "billing/Exchange.h"

bool RunExchange(TBillingInfo& info, platform::InetHandle request,
                 const Text& host, const Text& body, int contentTypeIndex,
                 int headerMode, Text& responseText) {
  AddRequestHeaders(request, host, body, contentTypeIndex, headerMode);
  if (!Step(info, SendRequest(request, body))) return false;
  TByteArr response;
  if (!Step(info, ReadResponse(request, response))) return false;
  responseText = ResponseToText(response);
  return true;
}

// Sending a request and reading its whole response.
#include <stdlib.h>

#include "http/HttpExchange.h"

bool SendRequest(platform::InetHandle request, const Text& body) {
  return platform::HttpSendRequestA(request, nullptr, 0, body.CStr(),
                                    BodyLength(body));
}

namespace {

bool StatusIs200(platform::InetHandle request) {
  uint32_t status = 0;
  return platform::HttpQueryInfoA(
             request,
             platform::HTTP_QUERY_STATUS_CODE | platform::HTTP_QUERY_FLAG_NUMBER,
             &status) &&
         status == 200;
}

// Reads until the end of the body or a failed read, in pieces of at most
// the buffer's size.
void ReadBody(platform::InetHandle request, unsigned char* buffer,
              uint32_t size, TByteArr& body) {
  for (;;) {
    uint32_t count = 0;
    if (!platform::InternetReadFile(request, buffer, size, &count) || count == 0)
      return;
    if (!body.Append(buffer, count)) return;
  }
}

}  // namespace

bool ReadResponse(platform::InetHandle request, TByteArr& body) {
  body.Clear();
  if (!StatusIs200(request)) return false;
  uint32_t available = 0;
  if (!platform::InternetQueryDataAvailable(request, &available, 0, 0) ||
      available == 0)
    return false;
  // One buffer per response, sized by the first available count.
  unsigned char* buffer = static_cast<unsigned char*>(malloc(available));
  if (!buffer) return false;
  platform::InternetSetFilePointer(request, 0, nullptr, platform::FILE_BEGIN, 0);
  ReadBody(request, buffer, available, body);
  free(buffer);
  return true;
}

// The Host, Content-Type and Content-Length lines of a request.
#include <string.h>

#include "http/HttpExchange.h"
#include "text/StringHelpers.h"

namespace {

// Builds the header lines of a POST and puts them on an open request. The first send adds all
// three; a further send on the same request changes the length alone, because the others stay on
// the handle. Mode 1 therefore belongs after a mode 0 call.
const char* const ContentTypes[2] = {
    "application/soap+xml; charset=utf-8",
    "application/x-www-form-urlencoded",
};

// Indexed by header mode. Replacing keeps a second send from carrying two lengths.
const uint32_t ContentLengthModifiers[2] = {
    platform::HTTP_ADDREQ_FLAG_ADD,
    platform::HTTP_ADDREQ_FLAG_REPLACE,
};

// The line is taken by value, so the line end goes onto a copy.
void AddHeaderLine(platform::InetHandle request, Text line, uint32_t modifier) {
  line.Append("\r\n");
  platform::HttpAddRequestHeadersA(request, line.CStr(),
                                   static_cast<uint32_t>(line.Length()), modifier);
}

}  // namespace

// The length of a body: its bytes before the first zero byte.
uint32_t BodyLength(const Text& body) {
  return static_cast<uint32_t>(strlen(body.CStr()));
}

void AddRequestHeaders(platform::InetHandle request, const Text& host,
                       const Text& body, int contentTypeIndex, int headerMode) {
  if (headerMode == HeaderModeAdd) {
    AddHeaderLine(request, FormatText("Host: %s", {host}),
                  platform::HTTP_ADDREQ_FLAG_ADD);
    AddHeaderLine(request,
                  FormatText("Content-Type: %s", {ContentTypes[contentTypeIndex]}),
                  platform::HTTP_ADDREQ_FLAG_ADD);
  }
  // A body of "a=1" gives "Content-Length: 3".
  AddHeaderLine(request,
                FormatText("Content-Length: %d",
                           {static_cast<int32_t>(BodyLength(body))}),
                ContentLengthModifiers[headerMode]);
}

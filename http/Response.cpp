// Sending a request and reading its whole response.
#include <stdlib.h>

#include "http/HttpExchange.h"
#include "http/ResponseHead.h"

namespace {

bool StatusIs200(platform::InetHandle request) {
  uint32_t status = 0;
  return platform::HttpQueryInfoA(
             request,
             platform::HTTP_QUERY_STATUS_CODE | platform::HTTP_QUERY_FLAG_NUMBER,
             &status) &&
         status == 200;
}

// How many bytes can be read now; the wait for them bounded by the check.
bool QueryAvailable(platform::InetHandle request, const TDeadline& deadline,
                    uint32_t& available) {
  if (!BoundReceiveWait(request, deadline)) return false;
  const bool queried = platform::InternetQueryDataAvailable(request, &available, 0, 0);
  return TimeLeft(deadline) && queried;
}

// How many bytes the next read asks for: no more than the buffer holds,
// than has arrived, or than the announced length still lacks.
uint32_t Wanted(uint32_t size, uint32_t available, const TBodyFraming& framing,
                const TByteArr& body) {
  uint32_t wanted = available != 0 && available < size ? available : size;
  if (framing.lengthKnown && framing.length - body.Length() < wanted)
    wanted = framing.length - body.Length();
  return wanted;
}

// Reads until the end of the body, in pieces of at most the buffer's size;
// false on a failed read, past the size limit or the check's time. Each
// read asks for no more than has arrived, so that it never waits for more
// bytes than one receive brings: the platform's read waits until it has
// all it was asked for, however slowly they come. A body of announced
// length ends there: bytes that a server sends past it are never read.
bool ReadBody(platform::InetHandle request, unsigned char* buffer, uint32_t size,
              uint32_t available, const TBodyFraming& framing, TByteArr& body,
              const TDeadline& deadline) {
  for (;;) {
    if (framing.lengthKnown && body.Length() == framing.length) return true;
    if (!BoundReceiveWait(request, deadline)) return false;
    const uint32_t wanted = Wanted(size, available, framing, body);
    uint32_t count = 0;
    const bool read = platform::InternetReadFile(request, buffer, wanted, &count);
    if (!TimeLeft(deadline) || !read) return false;
    if (count == 0) return true;
    if (count > MaxResponseBytes - body.Length())
      return FailWith(platform::ERROR_HTTP_INVALID_SERVER_RESPONSE);
    if (!body.Append(buffer, count)) return FailWith(platform::ERROR_NOT_ENOUGH_MEMORY);
    if (!QueryAvailable(request, deadline, available)) return false;
  }
}

}  // namespace

bool SendRequest(platform::InetHandle request, const Text& body,
                 const TDeadline& deadline) {
  if (body.Failed()) return FailWith(platform::ERROR_NOT_ENOUGH_MEMORY);
  if (!BoundSendWaits(request, deadline)) return false;
  const bool sent =
      platform::HttpSendRequestA(request, nullptr, 0, body.CStr(), BodyLength(body));
  return TimeLeft(deadline) && sent;
}

bool ReadResponse(platform::InetHandle request, TByteArr& body,
                  const TDeadline& deadline) {
  body.Clear();
  if (!StatusIs200(request)) return false;
  // A head that is not whole, or announces more than the limit: the body
  // is not read at all.
  TBodyFraming framing;
  if (!ReadResponseHead(request, MaxResponseBytes, framing)) return false;
  // No body: an empty answer, which the dialogues refuse as they refuse any
  // reply without their values; one that lacks all its announced bytes was
  // cut off.
  if (framing.lengthKnown && framing.length == 0) return true;
  uint32_t available = 0;
  if (!QueryAvailable(request, deadline, available)) return false;
  if (available == 0)
    return !framing.lengthKnown || FailWith(platform::ERROR_INTERNET_CONNECTION_RESET);
  // One buffer per response, sized by the first available count, and never
  // larger than the most that is collected.
  const uint32_t size = available < MaxResponseBytes ? available : MaxResponseBytes;
  unsigned char* buffer = static_cast<unsigned char*>(malloc(size));
  if (!buffer) return FailWith(platform::ERROR_NOT_ENOUGH_MEMORY);
  platform::InternetSetFilePointer(request, 0, nullptr, platform::FILE_BEGIN, 0);
  const bool read = ReadBody(request, buffer, size, available, framing, body, deadline);
  free(buffer);
  if (!read) return false;
  // A body that ends before its announced length was cut off.
  if (framing.lengthKnown && body.Length() < framing.length)
    return FailWith(platform::ERROR_INTERNET_CONNECTION_RESET);
  return true;
}

// What a response's head says of its body, and whether the head is one
// that the module accepts.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

// The longest response head that is looked at, in bytes.
constexpr uint32_t MaxResponseHeadBytes = 64u * 1024;

struct TBodyFraming {
  bool lengthKnown = false;  // a Content-Length frames the body
  uint32_t length = 0;       // that length, at most MaxResponseBytes
};

// Reads the head as the transport received it (status line, header lines,
// the empty line; CR LF or bare LF), and accepts it when:
// - its first line is a status line: "HTTP/1." and one digit, a space and
//   three digits, then the end of the line or a space and any reason; no
//   header line need follow it;
// - unless a Transfer-Encoding frames the body (the transport then takes
//   it apart, and a Content-Length beside it means nothing), at most one
//   Content-Length line, with no blank before its colon, whose value,
//   blanks around it aside, is all digits and no more than `maxBody`.
bool ParseResponseHead(const char* head, size_t length, uint32_t maxBody,
                       TBodyFraming& framing);

// The head of the response on the request, asked of the platform and
// checked as above; false with ERROR_HTTP_INVALID_SERVER_RESPONSE for a
// head that is refused or longer than MaxResponseHeadBytes, with
// ERROR_NOT_ENOUGH_MEMORY, or with the platform's code where the head
// cannot be had.
bool ReadResponseHead(platform::InetHandle request, uint32_t maxBody, TBodyFraming& framing);

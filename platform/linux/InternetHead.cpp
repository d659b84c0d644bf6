// The head of a request's response as libcurl received it, kept for
// HttpQueryInfoA(HTTP_QUERY_RAW_HEADERS_CRLF): the status line and header
// lines of the final response (an interim 1xx block is dropped once the
// next block begins), each line as it came, CR LF or bare LF.
#include <stdlib.h>
#include <string.h>

#include "platform/linux/InternetHandles.h"

namespace linux_inet {
namespace {

// The most of a head that is kept; a longer one ends the transfer.
constexpr size_t kLongestHead = 256 * 1024;

}  // namespace

bool IsEmptyLine(const char* data, size_t length) {
  return (length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n');
}

bool KeepHeadLine(ReceivedHead& head, const char* data, size_t length) {
  if (head.blockEnded) head.length = 0;  // a new block: the one before was interim
  head.blockEnded = IsEmptyLine(data, length);
  if (length > kLongestHead - head.length) {
    head.tooLong = true;
    return false;
  }
  if (head.length + length > head.capacity) {
    size_t capacity = head.capacity ? head.capacity : 1024;
    while (capacity < head.length + length) capacity *= 2;
    char* grown = static_cast<char*>(realloc(head.text, capacity));
    if (!grown) return false;
    head.text = grown;
    head.capacity = capacity;
  }
  memcpy(head.text + head.length, data, length);
  head.length += length;
  return true;
}

void ForgetHead(ReceivedHead& head) {
  head.length = 0;
  head.blockEnded = false;
  head.tooLong = false;
}

uint32_t HeadEndedTransfer(const ReceivedHead& head, uint32_t otherwise) {
  return head.tooLong ? platform::ERROR_HTTP_INVALID_SERVER_RESPONSE : otherwise;
}

void FreeHead(ReceivedHead& head) {
  free(head.text);
  head = ReceivedHead();
}

bool CopyHead(const ReceivedHead& head, char* buffer, uint32_t* length) {
  if (!buffer || *length <= head.length) {
    *length = static_cast<uint32_t>(head.length + 1);
    platform::SetLastError(platform::ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  if (head.length) memcpy(buffer, head.text, head.length);
  buffer[head.length] = '\0';
  *length = static_cast<uint32_t>(head.length);
  platform::SetLastError(0);
  return true;
}

}  // namespace linux_inet

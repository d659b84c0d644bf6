// Checking a response's head: the status line and the Content-Length.
#include "http/ResponseHead.h"

#include <stdlib.h>

#include "http/HttpExchange.h"

namespace {

// One line of a text of lines, without its line end.
struct Line {
  const char* text;
  size_t length;
};

// The line that starts at `position`, moving `position` past its end (LF,
// with a CR before it dropped). False at the end of the text.
bool NextLine(const char* head, size_t length, size_t& position, Line& line) {
  if (position >= length) return false;
  size_t end = position;
  while (end < length && head[end] != '\n') ++end;
  line.text = head + position;
  line.length = end - position;
  if (line.length > 0 && line.text[line.length - 1] == '\r') --line.length;
  position = end + 1;
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsStatusLine(const Line& line) {
  static const char kVersion[] = "HTTP/1.";
  const size_t prefix = sizeof kVersion - 1;
  if (line.length < prefix + 5) return false;
  for (size_t i = 0; i < prefix; ++i)
    if (line.text[i] != kVersion[i]) return false;
  const char* rest = line.text + prefix;
  if (!IsDigit(rest[0]) || rest[1] != ' ') return false;
  if (!IsDigit(rest[2]) || !IsDigit(rest[3]) || !IsDigit(rest[4])) return false;
  return line.length == prefix + 5 || rest[5] == ' ';
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of a header line named `name` (any case), blanks around it
// dropped; false for a line of another name. `blankBeforeColon` tells
// whether blanks stood between the name and its colon, which HTTP forbids:
// a client may then take the line for that header or for none.
bool ValueOf(const Line& line, const char* name, Line& value, bool& blankBeforeColon) {
  size_t i = 0;
  for (; name[i]; ++i)
    if (i >= line.length || Lower(line.text[i]) != name[i]) return false;
  const size_t nameEnd = i;
  while (i < line.length && IsBlank(line.text[i])) ++i;
  if (i >= line.length || line.text[i] != ':') return false;
  blankBeforeColon = i > nameEnd;
  size_t start = i + 1, end = line.length;
  while (start < end && IsBlank(line.text[start])) ++start;
  while (end > start && IsBlank(line.text[end - 1])) --end;
  value = {line.text + start, end - start};
  return true;
}

// All digits, and no more than `max`.
bool ReadLength(const Line& value, uint32_t max, uint32_t& length) {
  if (value.length == 0) return false;
  uint64_t number = 0;
  for (size_t i = 0; i < value.length; ++i) {
    if (!IsDigit(value.text[i])) return false;
    number = number * 10 + static_cast<uint64_t>(value.text[i] - '0');
    if (number > max) return false;
  }
  length = static_cast<uint32_t>(number);
  return true;
}

}  // namespace

bool ParseResponseHead(const char* head, size_t length, uint32_t maxBody,
                       TBodyFraming& framing) {
  framing = TBodyFraming();
  size_t position = 0;
  Line line;
  if (!NextLine(head, length, position, line) || !IsStatusLine(line)) return false;
  bool transferEncoded = false, lengthMalformed = false, blankBeforeColon = false;
  int lengths = 0;
  Line lengthValue = {nullptr, 0}, value;
  while (NextLine(head, length, position, line) && line.length > 0) {
    if (ValueOf(line, "content-length", value, blankBeforeColon)) {
      ++lengths;
      lengthValue = value;
      lengthMalformed = lengthMalformed || blankBeforeColon;
    } else if (ValueOf(line, "transfer-encoding", value, blankBeforeColon) &&
               !blankBeforeColon) {  // written so, it frames nothing
      transferEncoded = true;
    }
  }
  if (transferEncoded || lengths == 0) return true;
  if (lengths > 1 || lengthMalformed || !ReadLength(lengthValue, maxBody, framing.length))
    return false;
  framing.lengthKnown = true;
  return true;
}

bool ReadResponseHead(platform::InetHandle request, uint32_t maxBody, TBodyFraming& framing) {
  uint32_t needed = 0;
  if (platform::HttpQueryInfoA(request, platform::HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &needed) ||
      platform::GetLastError() != platform::ERROR_INSUFFICIENT_BUFFER)
    return false;
  if (needed > MaxResponseHeadBytes)
    return FailWith(platform::ERROR_HTTP_INVALID_SERVER_RESPONSE);
  uint32_t size = needed;
  char* head = static_cast<char*>(malloc(size));
  if (!head) return FailWith(platform::ERROR_NOT_ENOUGH_MEMORY);
  const bool queried =
      platform::HttpQueryInfoA(request, platform::HTTP_QUERY_RAW_HEADERS_CRLF, head, &size);
  const bool accepted = queried && ParseResponseHead(head, size, maxBody, framing);
  free(head);
  if (!queried) return false;
  return accepted || FailWith(platform::ERROR_HTTP_INVALID_SERVER_RESPONSE);
}

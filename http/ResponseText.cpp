// Turning a response body into text, and the connection-failure text.
#include <stdlib.h>

#include "http/HttpExchange.h"
#include "module/ModuleInstance.h"
#include "module/resources/resource_ids.h"
#include "text/StringHelpers.h"

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the body by the module's rules: a byte below 0x80 stands alone;
// any other leads three bytes when its bit 0x20 is set, two otherwise.
// Returns the count of characters, or -1 when a sequence is incomplete.
long DecodeUtf8(const TByteArr& body, char16_t* wide) {
  const unsigned char* bytes = body.Data();
  const size_t length = body.Length();
  long count = 0;
  for (size_t i = 0; i < length;) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      wide[count++] = lead;
      i += 1;
      continue;
    }
    const size_t size = (lead & 0x20) ? 3 : 2;
    if (length - i < size) return -1;
    char16_t character = (size == 3) ? (lead & 0x0F) : (lead & 0x1F);
    for (size_t k = 1; k < size; ++k) {
      if (!IsContinuation(bytes[i + k])) return -1;
      character = static_cast<char16_t>((character << 6) | (bytes[i + k] & 0x3F));
    }
    wide[count++] = character;
    i += size;
  }
  return count;
}

}  // namespace

Text ResponseToText(const TByteArr& body) {
  Text result;
  if (body.Length() == 0 || body.Length() > 0x7FFFFFFF) return result;
  char16_t* wide =
      static_cast<char16_t*>(malloc(body.Length() * sizeof(char16_t)));
  if (!wide) {
    result.MarkFailed();
    return result;
  }
  const long count = DecodeUtf8(body, wide);
  if (count > 0) result = TextFromWide(platform::CP_ACP, wide, static_cast<int>(count));
  free(wide);
  return result;
}

void CaptureError(Text& target) {
  const uint32_t code = platform::GetLastError();  // before anything else
  const Text message =
      LoadModuleString(ModuleInstanceHandle(), IDS_CONNECTION_FAILURE);
  target = FormatText(message, {static_cast<int32_t>(code)});
}

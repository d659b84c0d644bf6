// UTF-16 text turned into the bytes of a code page.
#include <stdlib.h>

#include "text/StringHelpers.h"

Text TextFromWide(uint32_t codePage, const char16_t* wide, int count) {
  Text result;
  // Also catches -1, which the platform call would take to mean zero-terminated input.
  if (count <= 0) return result;
  const int size = platform::WideCharToMultiByte(codePage, 0, wide, count, nullptr, 0,
                                                 nullptr, nullptr);
  // The first call only measured; the size excludes a terminating zero because count is explicit.
  char* bytes = size > 0 ? static_cast<char*>(malloc(size)) : nullptr;
  if (bytes) {
    const int written = platform::WideCharToMultiByte(codePage, 0, wide, count, bytes, size,
                                                      nullptr, nullptr);
    if (written > 0) result.Append(bytes, static_cast<size_t>(written));
    free(bytes);
  } else if (size > 0) {
    // The size was valid, so only malloc can have failed; the mark tells this empty result from
    // empty input.
    result.MarkFailed();
  }
  return result;
}

// Last-error codes, the tick count and code-page conversions on kernel32.
#include "platform/platform.h"

#include <windows.h>

namespace platform {

// The leading :: reaches kernel32; without it each wrapper here would call itself.
uint32_t GetLastError() { return ::GetLastError(); }

void SetLastError(uint32_t code) { ::SetLastError(code); }

// Wraps to 0 after about 49.7 days, so compare by unsigned difference: 0x10 - 0xFFFFFFF0 gives 32
// ms.
uint32_t GetTickCount() { return ::GetTickCount(); }

// A textLength of -1 counts the terminator too: "abc" with wideCapacity 0 returns 4, the size
// needed.
int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* text,
                        int textLength, char16_t* wide, int wideCapacity) {
  return ::MultiByteToWideChar(codePage, flags, text, textLength,
                               reinterpret_cast<wchar_t*>(wide), wideCapacity);
}

int WideCharToMultiByte(uint32_t codePage, uint32_t flags,
                        const char16_t* wide, int wideLength, char* text,
                        int textCapacity, const char* defaultChar,
                        int* usedDefaultChar) {
  BOOL usedDefault = FALSE;
  // The flag is passed only on request, because a UTF-8 conversion fails when given one.
  const int count = ::WideCharToMultiByte(
      codePage, flags, reinterpret_cast<const wchar_t*>(wide), wideLength, text,
      textCapacity, defaultChar, usedDefaultChar ? &usedDefault : nullptr);
  if (usedDefaultChar) *usedDefaultChar = usedDefault;
  return count;
}

}  // namespace platform

// String table, menu, icon and the formatter on user32.
#include "platform/platform.h"

#include <windows.h>

namespace platform {

int LoadStringA(ModuleInstance instance, uint32_t id, char* buffer,
                int bufferMax) {
  return ::LoadStringA(static_cast<HINSTANCE>(instance), id, buffer, bufferMax);
}

MenuHandle LoadMenuA(ModuleInstance instance, uint32_t id) {
  return ::LoadMenuA(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(id));
}

ImageHandle LoadImageA(ModuleInstance instance, uint32_t id, uint32_t type,
                       int cx, int cy, uint32_t flags) {
  return ::LoadImageA(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(id),
                      type, cx, cy, flags);
}

// On 32-bit Windows an argument list is a pointer to consecutive 32-bit
// slots, which is exactly what the caller hands in.
int wvsprintfA(char* buffer, const char* format, const FormatSlot* slots) {
  return ::wvsprintfA(buffer, format,
                      reinterpret_cast<va_list>(const_cast<FormatSlot*>(slots)));
}

}  // namespace platform

// Menu, icon and the formatter on POSIX. The string table is
// platform/emulation/StringTable.cpp's.
//
// Unlike Windows there is no window system to own a menu or an icon, so
// LoadMenuA and LoadImageA give null and GetModuleIcon and GetModuleMenu
// hand the host null (module/vorn_module.h says so).
#include "platform/emulation/Formatter.h"
#include "platform/platform.h"

namespace platform {

MenuHandle LoadMenuA(ModuleInstance, uint32_t) { return nullptr; }

ImageHandle LoadImageA(ModuleInstance, uint32_t, uint32_t, int, int, uint32_t) {
  return nullptr;
}

// Windows' limit: at most 1023 bytes of output and a terminating zero in
// the 1024-byte buffer.
int wvsprintfA(char* buffer, const char* format, const FormatSlot* slots) {
  const size_t length = emulation::FormatSlots(buffer, FormatBufferSize - 1, format, slots);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

}  // namespace platform

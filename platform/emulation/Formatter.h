// The formatter that platform/fake/ and platform/linux/ share: the
// conversions of wvsprintfA that the module uses.
#pragma once

#include <stddef.h>

#include "platform/platform.h"

namespace emulation {

// Formats `format` into at most `capacity` bytes of `out` and returns how
// many it wrote; writes no terminating zero. "%s" takes a zero-terminated
// text (a null address is written "(null)"), "%d" a signed 32-bit integer,
// each from the next of the 16 slots the core passes; "%%" is "%". Any
// other conversion is copied as it stands and reads no slot.
size_t FormatSlots(char* out, size_t capacity, const char* format,
                   const platform::FormatSlot* slots);

}  // namespace emulation

// The conversions of wvsprintfA that the module uses: %s, %d and %%.
//
// Users: platform/fake/FakeText.cpp and platform/linux/UserInterface.cpp,
// whose wvsprintfA add the 1,024-byte limit and the terminating zero.
#include "platform/emulation/Formatter.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr size_t kSlotCount = 16;  // what the core passes

// Appends bytes while they fit.
struct Output {
  char* out;
  size_t capacity;
  size_t length;

  void Append(const char* bytes, size_t count) {
    const size_t room = capacity - length;
    if (count > room) count = room;
    memcpy(out + length, bytes, count);
    length += count;
  }
};

// Writes the conversion at format[i] and returns the index after it.
size_t AppendConversion(const char* format, size_t i, const platform::FormatSlot* slots,
                        size_t* slot, Output& output) {
  const char type = format[i + 1];
  platform::FormatSlot value = 0;
  if ((type == 's' || type == 'd') && *slot < kSlotCount) value = slots[(*slot)++];
  switch (type) {
    case 's': {
      const char* text = reinterpret_cast<const char*>(value);
      if (!text) text = "(null)";
      output.Append(text, strlen(text));
      return i + 2;
    }
    case 'd': {
      char digits[16];
      const int count = snprintf(digits, sizeof digits, "%d",
                                 static_cast<int32_t>(static_cast<uint32_t>(value)));
      output.Append(digits, static_cast<size_t>(count));
      return i + 2;
    }
    case '%':
      output.Append("%", 1);
      return i + 2;
    case '\0':
      output.Append("%", 1);
      return i + 1;
    default:
      output.Append(format + i, 2);
      return i + 2;
  }
}

}  // namespace

namespace emulation {

size_t FormatSlots(char* out, size_t capacity, const char* format,
                   const platform::FormatSlot* slots) {
  Output output{out, capacity, 0};
  size_t slot = 0;
  for (size_t i = 0; format[i] != '\0' && output.length < capacity;) {
    if (format[i] == '%') {
      i = AppendConversion(format, i, slots, &slot, output);
    } else {
      output.Append(format + i++, 1);
    }
  }
  return output.length;
}

}  // namespace emulation

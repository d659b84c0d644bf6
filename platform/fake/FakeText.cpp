// The fake platform's formatter, which can be told to fill its whole
// buffer, and the code-page helpers of the tests. Code pages, the string
// table, MD5 and dates come from platform/emulation/.
#include <stdint.h>

#include <string>

#include "platform/emulation/Formatter.h"
#include "platform/fake/FakeText.h"
#include "platform/platform.h"

namespace {

// Per thread, as all scripted state of the fake.
thread_local bool formatterFillsWholeBuffer = false;

std::u16string Wide(uint32_t codePage, const std::string& bytes) {
  if (bytes.empty()) return std::u16string();
  const int length = static_cast<int>(bytes.size());
  int count = platform::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  std::u16string wide(static_cast<size_t>(count), u'\0');
  platform::MultiByteToWideChar(codePage, 0, bytes.data(), length, &wide[0], count);
  return wide;
}

std::string Narrow(uint32_t codePage, const std::u16string& wide) {
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  int count = platform::WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0,
                                            nullptr, nullptr);
  std::string text(static_cast<size_t>(count), '\0');
  platform::WideCharToMultiByte(codePage, 0, wide.data(), length, &text[0], count, nullptr,
                                nullptr);
  return text;
}

}  // namespace

namespace platform {

// Windows' limit: 1024 bytes, terminating zero included; a formatter at
// its limit may also fill all 1024 and write no zero.
int wvsprintfA(char* buffer, const char* format, const FormatSlot* slots) {
  const size_t capacity = formatterFillsWholeBuffer ? FormatBufferSize : FormatBufferSize - 1;
  const size_t length = emulation::FormatSlots(buffer, capacity, format, slots);
  if (length < FormatBufferSize) buffer[length] = '\0';
  return static_cast<int>(length);
}

}  // namespace platform

namespace fake {

std::string Cp1251FromUtf8(const char* utf8) {
  return Narrow(platform::CP_ACP, Wide(platform::CP_UTF8, utf8));
}

std::string Utf8FromCp1251(const std::string& cp1251) {
  return Narrow(platform::CP_UTF8, Wide(platform::CP_ACP, cp1251));
}

void SetFormatterFillsWholeBuffer(bool fills) { formatterFillsWholeBuffer = fills; }

}  // namespace fake

// The text half of the fake platform: the formatter's switch and helpers
// for the tests. The conversions themselves (code pages 1251 and UTF-8),
// the string table, MD5 and dates are platform/emulation/'s.
#pragma once

#include <stdint.h>

#include <string>

#include "module/resources/texts.h"

namespace fake {

// UTF-8 text (such as the macros of module/resources/texts.h) in code page
// 1251, characters without a 1251 byte as "?".
std::string Cp1251FromUtf8(const char* utf8);

// The connection-failure text with the code, in code page 1251; the code
// is written as a signed 32-bit number, as the module formats it.
inline std::string ConnectionFailure(uint32_t code) {
  std::string text = Cp1251FromUtf8(VORN_TEXT_4);
  text.replace(text.find("%d"), 2, std::to_string(static_cast<int32_t>(code)));
  return text;
}

// Code-page 1251 bytes as UTF-8.
std::string Utf8FromCp1251(const std::string& cp1251);

// When set, wvsprintfA fills all 1024 bytes of its buffer with output that
// long and writes no terminating zero, as a formatter at its limit may do.
// Off by default and per thread; tests that set it turn it off again.
void SetFormatterFillsWholeBuffer(bool fills);

}  // namespace fake

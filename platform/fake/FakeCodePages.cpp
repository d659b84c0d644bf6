// Code-page conversions of the fake platform: the ANSI code page is 1251
// (Cyrillic), as on the systems that the module serves, and UTF-8 follows
// the standard, invalid input becoming U+FFFD as on Windows.
#include <stdint.h>
#include <string.h>

#include <string>

#include "platform/fake/FakeText.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kCp1251 = 1251;
constexpr uint32_t kMbErrInvalidChars = 0x08;
constexpr uint32_t kWcErrInvalidChars = 0x80;
constexpr char16_t kReplacement = 0xFFFD;

// UTF-16 of the bytes 0x80 to 0xFF of code page 1251. 0x98 is undefined
// there and passes through as U+0098.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

bool IsAnsi(uint32_t codePage) {
  return codePage == platform::CP_ACP || codePage == kCp1251;
}

std::u16string WideFromCp1251(const unsigned char* bytes, size_t length) {
  std::u16string wide;
  for (size_t i = 0; i < length; ++i)
    wide += bytes[i] < 0x80 ? char16_t(bytes[i]) : kCp1251High[bytes[i] - 0x80];
  return wide;
}

// The 1251 byte of a code point, or -1 when it has none.
int Cp1251Byte(uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  for (int i = 0; i < 128; ++i)
    if (kCp1251High[i] == codePoint) return 0x80 + i;
  return -1;
}

void AppendUtf16(std::u16string& wide, uint32_t codePoint) {
  if (codePoint < 0x10000) {
    wide += char16_t(codePoint);
  } else {
    codePoint -= 0x10000;
    wide += char16_t(0xD800 + (codePoint >> 10));
    wide += char16_t(0xDC00 + (codePoint & 0x3FF));
  }
}

// Standard UTF-8 decoding; each maximal ill-formed part becomes one U+FFFD.
// `valid` tells whether there was none.
std::u16string WideFromUtf8(const unsigned char* bytes, size_t length, bool* valid) {
  std::u16string wide;
  *valid = true;
  size_t i = 0;
  while (i < length) {
    unsigned char lead = bytes[i];
    if (lead < 0x80) {
      wide += char16_t(lead);
      ++i;
      continue;
    }
    int following = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    uint32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      following = 1;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      following = 2;
      codePoint = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      following = 3;
      codePoint = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    }
    size_t next = i + 1;
    bool complete = following > 0;
    for (int k = 0; k < following; ++k, low = 0x80, high = 0xBF) {
      if (next >= length || bytes[next] < low || bytes[next] > high) {
        complete = false;
        break;
      }
      codePoint = (codePoint << 6) | (bytes[next] & 0x3F);
      ++next;
    }
    if (complete) {
      AppendUtf16(wide, codePoint);
    } else {
      wide += kReplacement;
      *valid = false;
    }
    i = next;
  }
  return wide;
}

// The code point at `i` (a surrogate pair counts as one), advancing `i`;
// a lone surrogate is U+FFFD and clears `valid`.
uint32_t NextCodePoint(const char16_t* wide, size_t length, size_t* i, bool* valid) {
  uint32_t unit = wide[(*i)++];
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit <= 0xDBFF && *i < length && wide[*i] >= 0xDC00 && wide[*i] <= 0xDFFF)
    return 0x10000 + ((unit - 0xD800) << 10) + (wide[(*i)++] - 0xDC00);
  *valid = false;
  return kReplacement;
}

std::string Utf8FromWide(const char16_t* wide, size_t length, bool* valid) {
  std::string utf8;
  *valid = true;
  size_t i = 0;
  while (i < length) {
    uint32_t c = NextCodePoint(wide, length, &i, valid);
    if (c < 0x80) {
      utf8 += char(c);
    } else if (c < 0x800) {
      utf8 += char(0xC0 | (c >> 6));
      utf8 += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += char(0xE0 | (c >> 12));
      utf8 += char(0x80 | ((c >> 6) & 0x3F));
      utf8 += char(0x80 | (c & 0x3F));
    } else {
      utf8 += char(0xF0 | (c >> 18));
      utf8 += char(0x80 | ((c >> 12) & 0x3F));
      utf8 += char(0x80 | ((c >> 6) & 0x3F));
      utf8 += char(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// Characters without a 1251 byte become the default character.
std::string Cp1251FromWide(const char16_t* wide, size_t length, char defaultChar,
                           bool* usedDefault) {
  std::string ansi;
  *usedDefault = false;
  bool ignored = true;
  size_t i = 0;
  while (i < length) {
    int byte = Cp1251Byte(NextCodePoint(wide, length, &i, &ignored));
    if (byte < 0) {
      *usedDefault = true;
      ansi += defaultChar;
    } else {
      ansi += char(byte);
    }
  }
  return ansi;
}

// Windows' sizing rules: capacity 0 asks for the count, a smaller buffer
// than needed fails with 0.
template <typename Char, typename String>
int CopyOut(const String& converted, Char* out, int capacity) {
  const int count = static_cast<int>(converted.size());
  if (capacity == 0) return count;
  if (count > capacity) return 0;
  memcpy(out, converted.data(), converted.size() * sizeof(Char));
  return count;
}

}  // namespace

namespace platform {

int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* text,
                        int textLength, char16_t* wide, int wideCapacity) {
  if (!text || textLength == 0 || textLength < -1 || wideCapacity < 0 ||
      (wideCapacity > 0 && !wide))
    return 0;
  // Length -1: the text up to and including its terminating zero.
  const size_t length = textLength == -1 ? strlen(text) + 1 : size_t(textLength);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::u16string converted;
  if (IsAnsi(codePage)) {
    converted = WideFromCp1251(bytes, length);
  } else if (codePage == CP_UTF8) {
    bool valid = true;
    converted = WideFromUtf8(bytes, length, &valid);
    if (!valid && (flags & kMbErrInvalidChars)) return 0;
  } else {
    return 0;
  }
  return CopyOut(converted, wide, wideCapacity);
}

int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* wide,
                        int wideLength, char* text, int textCapacity,
                        const char* defaultChar, int* usedDefaultChar) {
  if (!wide || wideLength == 0 || wideLength < -1 || textCapacity < 0 ||
      (textCapacity > 0 && !text))
    return 0;
  size_t length = size_t(wideLength);
  if (wideLength == -1) {
    length = 0;
    while (wide[length] != 0) ++length;
    ++length;
  }
  std::string converted;
  if (IsAnsi(codePage)) {
    bool usedDefault = false;
    converted = Cp1251FromWide(wide, length, defaultChar ? *defaultChar : '?', &usedDefault);
    if (usedDefaultChar) *usedDefaultChar = usedDefault ? 1 : 0;
  } else if (codePage == CP_UTF8) {
    // Windows refuses a default character for UTF-8.
    if (defaultChar || usedDefaultChar) return 0;
    bool valid = true;
    converted = Utf8FromWide(wide, length, &valid);
    if (!valid && (flags & kWcErrInvalidChars)) return 0;
  } else {
    return 0;
  }
  return CopyOut(converted, text, textCapacity);
}

}  // namespace platform

namespace fake {

std::string Cp1251FromUtf8(const char* utf8) {
  bool valid = true, usedDefault = false;
  std::u16string wide =
      WideFromUtf8(reinterpret_cast<const unsigned char*>(utf8), strlen(utf8), &valid);
  return Cp1251FromWide(wide.data(), wide.size(), '?', &usedDefault);
}

std::string Utf8FromCp1251(const std::string& cp1251) {
  bool valid = true;
  std::u16string wide =
      WideFromCp1251(reinterpret_cast<const unsigned char*>(cp1251.data()), cp1251.size());
  return Utf8FromWide(wide.data(), wide.size(), &valid);
}

}  // namespace fake

// Fuzz target: the code-page conversions of platform/emulation/CodePages.cpp
// (MultiByteToWideChar and WideCharToMultiByte), which libvorn.so uses for
// every reply and request and the fake platform under every other target.
//
// Each input converts its bytes one way: code page 1251 to UTF-16, UTF-8
// to UTF-16, or UTF-16 units to code page 1251 or to UTF-8, with or without
// the flag that fails on ill-formed input, with a given length or a
// zero-terminated text (-1), and for 1251 output a default character of
// the input's or none. Checked against rules stated here:
// - 1251: each byte is one unit and each unit one byte: the character that
//   iconv gives for that byte alone (glibc lacks byte 0x98, which stands
//   for U+0098 both ways); a unit that 1251 lacks, a surrogate among them,
//   is the default character ("?" unless one is given), one per unit, and
//   says so through usedDefaultChar; bytes that go to UTF-16 and back are
//   the same bytes;
// - UTF-8 to UTF-16: the well-formed sequences of the Unicode standard
//   (its table of well-formed byte sequences) decode, supplementary
//   characters to surrogate pairs; each maximal part of an ill-formed
//   sequence is one U+FFFD, and with MB_ERR_INVALID_CHARS any of them
//   fails the call (0);
// - UTF-16 to UTF-8: every character in the standard encoding, each lone
//   surrogate as U+FFFD, failing with WC_ERR_INVALID_CHARS; no default
//   character may be given for UTF-8 (0);
// - sizes: a capacity of 0 gives the count of the whole result; a buffer
//   of that count gets the result and returns it; one unit less (but not
//   0) gives 0;
//   no call writes past the capacity it was given; with length -1 the
//   terminating zero is converted too.
//
// Input layout: from the end one byte of controls (bits 0-1 the way,
// bit 2 the error flag, given only with UTF-8, as the module's callers never
// give it and Windows has it for UTF-8 alone; bit 3 length -1, bit 4 a default character,
// which is the next byte from the end, bit 5 code page 1251 named by its
// number instead of CP_ACP); the rest is the text, UTF-16 units as pairs of
// bytes, low byte first.
#include <fuzzer/FuzzedDataProvider.h>
#include <iconv.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kMbErrInvalidChars = 0x08;
constexpr uint32_t kWcErrInvalidChars = 0x80;
constexpr char16_t kReplacement = 0xFFFD;
constexpr unsigned char kNo1251Byte = 0x98;  // U+0098 both ways

// The unit of each 1251 byte, as iconv converts the byte alone.
struct Cp1251Table {
  char16_t unit[256];
  Cp1251Table() {
    iconv_t descriptor = iconv_open("UTF-16LE", "CP1251");
    FUZZ_CHECK(descriptor != iconv_t(-1), "no iconv for CP1251");
    for (int byte = 0; byte < 256; ++byte) {
      char in = static_cast<char>(byte);
      unsigned char out[4] = {0, 0, 0, 0};
      char* input = &in;
      char* output = reinterpret_cast<char*>(out);
      size_t left = 1, room = sizeof out;
      iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
      const bool converted = iconv(descriptor, &input, &left, &output, &room) != size_t(-1);
      FUZZ_CHECK(converted == (byte != kNo1251Byte), "iconv's CP1251 is not the expected one");
      unit[byte] = converted ? static_cast<char16_t>(out[0] | out[1] << 8) : char16_t(byte);
    }
    iconv_close(descriptor);
  }
  // The byte of a unit, or -1 when 1251 has none.
  int ByteOf(char16_t u) const {
    for (int byte = 0; byte < 256; ++byte)
      if (unit[byte] == u) return byte;
    return -1;
  }
};

const Cp1251Table& Table() {
  static const Cp1251Table table;
  return table;
}

void AppendCodePoint(std::u16string& out, uint32_t codePoint) {
  if (codePoint < 0x10000) {
    out += static_cast<char16_t>(codePoint);
  } else {
    codePoint -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
  }
}

// UTF-8 by the standard's table of well-formed sequences: after a lead
// byte, the second byte's range depends on the lead; later ones are 80-BF.
// Gives the UTF-16 units and whether anything was ill-formed.
std::u16string DecodeUtf8(const std::string& bytes, bool* illFormed) {
  std::u16string out;
  *illFormed = false;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (length == 1) {
      out += lead;
      ++i;
      continue;
    }
    // The lead and the continuation bytes that fit, up to the length.
    size_t valid = 1;
    while (length > 1 && valid < length && i + valid < bytes.size()) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + valid]);
      const unsigned char from = valid == 1 ? low : 0x80, to = valid == 1 ? high : 0xBF;
      if (next < from || next > to) break;
      ++valid;
    }
    if (length == 0 || valid < length) {
      *illFormed = true;
      out += kReplacement;
      i += valid;
      continue;
    }
    uint32_t codePoint = lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k)
      codePoint = codePoint << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    AppendCodePoint(out, codePoint);
    i += length;
  }
  return out;
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string EncodeUtf8(const std::u16string& units, bool* loneSurrogate) {
  std::string out;
  *loneSurrogate = false;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (IsHigh(u) && i + 1 < units.size() && IsLow(units[i + 1])) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800u) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else if (IsHigh(u) || IsLow(u)) {
      *loneSurrogate = true;
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::u16string Utf16From1251(const std::string& bytes) {
  std::u16string out;
  for (unsigned char byte : bytes) out += Table().unit[byte];
  return out;
}

std::string Cp1251FromUtf16(const std::u16string& units, char defaultChar, bool* usedDefault) {
  std::string out;
  *usedDefault = false;
  for (char16_t u : units) {
    const int byte = IsHigh(u) || IsLow(u) ? -1 : Table().ByteOf(u);
    *usedDefault = *usedDefault || byte < 0;
    out += byte < 0 ? defaultChar : static_cast<char>(byte);
  }
  return out;
}

// One conversion with an output buffer of the given capacity, guarded by
// sentinel units behind it; gives the function's result and the output.
template <typename Unit, typename Call>
int Run(const Call& call, int capacity, std::basic_string<Unit>* output) {
  constexpr size_t kGuard = 16;
  const Unit sentinel = static_cast<Unit>(0x5A);
  std::vector<Unit> buffer(static_cast<size_t>(capacity) + kGuard, sentinel);
  const int result = call(capacity > 0 ? buffer.data() : nullptr, capacity);
  for (size_t i = static_cast<size_t>(capacity); i < buffer.size(); ++i)
    FUZZ_CHECK(buffer[i] == sentinel, "a conversion wrote past its capacity");
  const size_t written = result > 0 ? static_cast<size_t>(result) : 0;
  output->assign(buffer.data(), written <= static_cast<size_t>(capacity) ? written : 0);
  return result;
}

// The sizing rules of one conversion whose whole result is `expected`, or
// that must fail (0) when `fails`.
template <typename Unit, typename Call>
void CheckSizes(const Call& call, const std::basic_string<Unit>& expected, bool fails) {
  std::basic_string<Unit> output;
  const int count = Run<Unit>(call, 0, &output);
  if (fails) {
    FUZZ_CHECK(count == 0, "ill-formed input converted under the flag that refuses it");
    return;
  }
  FUZZ_CHECK(count == static_cast<int>(expected.size()), "the count is not that of the result");
  if (count == 0) return;
  FUZZ_CHECK(Run<Unit>(call, count, &output) == count && output == expected,
             "the result is not the rules' result");
  // (A capacity of 0 asks for the count.)
  if (count > 1)
    FUZZ_CHECK(Run<Unit>(call, count - 1, &output) == 0, "a result that does not fit was not 0");
}

struct Controls {
  int way = 0;
  bool errorFlag = false;
  bool terminated = false;
  bool ownDefault = false;
  char defaultChar = '?';
  uint32_t ansi = platform::CP_ACP;
};

void CheckFromBytes(const Controls& c, std::string bytes) {
  const bool utf8 = c.way == 1;
  if (c.terminated) bytes = bytes.substr(0, bytes.find('\0'));
  else if (bytes.empty()) return;  // a length of 0 is refused
  const std::string text = bytes + '\0';
  const int length = c.terminated ? -1 : static_cast<int>(bytes.size());
  const std::string converted = c.terminated ? text : bytes;
  bool illFormed = false;
  const std::u16string expected =
      utf8 ? DecodeUtf8(converted, &illFormed) : Utf16From1251(converted);
  const uint32_t flags = c.errorFlag ? kMbErrInvalidChars : 0;
  const uint32_t codePage = utf8 ? platform::CP_UTF8 : c.ansi;
  const auto call = [&](char16_t* out, int capacity) {
    return platform::MultiByteToWideChar(codePage, flags, text.c_str(), length, out, capacity);
  };
  CheckSizes<char16_t>(call, expected, illFormed && c.errorFlag);
  if (!utf8) {
    // Back to 1251: the same bytes.
    char back[4096];
    const int n = platform::WideCharToMultiByte(c.ansi, 0, expected.data(),
                                                static_cast<int>(expected.size()), back,
                                                sizeof back, nullptr, nullptr);
    FUZZ_CHECK(expected.size() > sizeof back ||
                   std::string(back, n > 0 ? static_cast<size_t>(n) : 0) == converted,
               "1251 bytes did not come back from UTF-16");
  }
}

void CheckFromUnits(const Controls& c, const std::string& bytes) {
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
  if (c.terminated) units = units.substr(0, units.find(u'\0'));
  else if (units.empty()) return;
  const std::u16string text = units + u'\0';
  const int length = c.terminated ? -1 : static_cast<int>(units.size());
  const std::u16string converted = c.terminated ? text : units;
  const bool utf8 = c.way == 3;
  const uint32_t flags = c.errorFlag ? kWcErrInvalidChars : 0;
  const char* defaultChar = c.ownDefault ? &c.defaultChar : nullptr;
  int used = -1;
  const auto call = [&](char* out, int capacity) {
    return platform::WideCharToMultiByte(utf8 ? platform::CP_UTF8 : c.ansi, flags, text.data(),
                                         length, out, capacity, defaultChar,
                                         c.ownDefault || !utf8 ? &used : nullptr);
  };
  if (utf8) {
    bool lone = false;
    const std::string expected = EncodeUtf8(converted, &lone);
    CheckSizes<char>(call, expected, c.ownDefault || (lone && c.errorFlag));
    return;
  }
  bool usedDefault = false;
  const std::string expected =
      Cp1251FromUtf16(converted, c.ownDefault ? c.defaultChar : '?', &usedDefault);
  CheckSizes<char>(call, expected, false);
  FUZZ_CHECK(used == (usedDefault ? 1 : 0), "usedDefaultChar does not say whether one was used");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint8_t bits = input.ConsumeIntegral<uint8_t>();
  Controls c;
  c.way = bits & 3;
  c.errorFlag = (bits & 4) && (c.way == 1 || c.way == 3);
  c.terminated = bits & 8;
  c.ownDefault = bits & 16;
  if (c.ownDefault) c.defaultChar = static_cast<char>(input.ConsumeIntegral<uint8_t>());
  if (bits & 32) c.ansi = 1251;
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  if (c.way < 2) {
    CheckFromBytes(c, bytes);
  } else {
    CheckFromUnits(c, bytes);
  }
  return 0;
}

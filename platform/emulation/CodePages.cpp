// Code pages 1251 and UTF-8 to and from UTF-16, through glibc's iconv.
//
// Users: platform/fake/ (the unit tests' platform) and platform/linux/
// (libvorn.so) both take MultiByteToWideChar and WideCharToMultiByte from
// this file; so does the native host vorn (host/linux/CodePage.cpp, with
// the tests and benchmark that convert as it does), through the library
// vorn_codepages of cmake/linux.cmake. The ANSI code page (CP_ACP) is
// 1251, as on the systems that the module serves, whatever the process's
// locale.
//
// iconv converts; this file adds what Windows does and iconv does not:
// - its sizing rules: a capacity of 0 asks for the count; a smaller buffer
//   than needed gives 0;
// - glibc's CP1251 has no byte 0x98, which Windows maps to U+0098 and
//   back; that one pair is added here (checked against Wine for every high
//   byte by tests/linux);
// - each maximal ill-formed part of UTF-8 becomes one U+FFFD (or makes the
//   call fail under MB_ERR_INVALID_CHARS), a lone surrogate becomes U+FFFD
//   in UTF-8 (or fails under WC_ERR_INVALID_CHARS);
// - a UTF-16 unit that 1251 lacks becomes the default character ("?"
//   unless one is given), one for each unit, as Wine does for a surrogate
//   pair. Windows first tries a best-fit table (it writes "e" for "é");
//   no such table is kept here, so those characters become "?" as well.
// Nothing here sets the last-error code: the module never reads it after
// a conversion.
#include <errno.h>
#include <iconv.h>
#include <stdint.h>
#include <string.h>

#include "platform/platform.h"

namespace {

constexpr uint32_t kCp1251 = 1251;
constexpr uint32_t kMbErrInvalidChars = 0x08;
constexpr uint32_t kWcErrInvalidChars = 0x80;
constexpr char16_t kReplacement = 0xFFFD;
constexpr unsigned char kUndefinedIn1251 = 0x98;  // Windows: U+0098

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const char kUtf16[] = "UTF-16LE";
#else
const char kUtf16[] = "UTF-16BE";
#endif

// glibc loads a conversion module (CP1251.so, UTF-16.so) at iconv_open
// and may unload an idle one whenever another is released, so converting
// back and forth reloaded them again and again (measured: 750 loads in
// 3,000 conversions), each time under the dynamic loader's lock. One
// descriptor held from load to unload keeps both loaded; it never
// converts anything.
iconv_t g_keepModulesLoaded = iconv_t(-1);

__attribute__((constructor)) void KeepModulesLoaded() {
  g_keepModulesLoaded = iconv_open(kUtf16, "CP1251");
}

__attribute__((destructor)) void ReleaseModules() {
  if (g_keepModulesLoaded != iconv_t(-1)) iconv_close(g_keepModulesLoaded);
}

// Where converted bytes go: all are counted, and stored while they fit.
struct Sink {
  char* out;
  size_t capacity;  // bytes
  size_t count;     // bytes produced
  bool overflow;

  void Put(const void* bytes, size_t length) {
    if (count + length <= capacity) {
      if (length > 0) memcpy(out + count, bytes, length);
    } else {
      overflow = true;
    }
    count += length;
  }
};

// What a refused input sequence turns into.
enum class Target { Utf16From1251, Utf16FromUtf8, Utf8FromUtf16, Cp1251FromUtf16 };

struct Conversion {
  Target target;
  iconv_t probe;     // UTF-8 input: a second descriptor for IllFormedLength
  char defaultChar;
  bool invalid;      // ill-formed input met
  bool usedDefault;  // a default character written
};

// Whether iconv reads the bytes as exactly one whole character.
bool DecodesAsOne(iconv_t descriptor, const unsigned char* bytes, size_t length) {
  char16_t unit[2];
  char* input = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  char* output = reinterpret_cast<char*>(unit);
  size_t left = length, room = sizeof unit;
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  return iconv(descriptor, &input, &left, &output, &room) != size_t(-1) && left == 0;
}

// Whether the bytes begin some UTF-8 character: iconv accepts them once
// they are completed with continuation bytes. The second byte of a
// sequence may be restricted at either end of its range (E0 needs A0 to
// BF, ED needs 80 to 9F), so both ends are tried; later bytes are free.
bool BeginsCharacter(iconv_t descriptor, const unsigned char* bytes, size_t length) {
  for (size_t total = length + 1; total <= 4; ++total) {
    const unsigned char seconds[2] = {0x80, 0xBF};
    for (unsigned char second : seconds) {
      unsigned char candidate[4];
      memcpy(candidate, bytes, length);
      for (size_t i = length; i < total; ++i) candidate[i] = i == 1 ? second : 0x80;
      if (DecodesAsOne(descriptor, candidate, total)) return true;
    }
  }
  return false;
}

// The length of the maximal ill-formed part at the start of `bytes`: the
// longest beginning of a character that iconv refused, at least one byte.
size_t IllFormedLength(iconv_t descriptor, const unsigned char* bytes, size_t left) {
  size_t length = 1;
  while (length < left && length < 3 && BeginsCharacter(descriptor, bytes, length + 1))
    ++length;
  return length;
}

// Writes what stands for the input that iconv refused at `input` and
// returns how many input bytes it covers.
size_t Refused(Conversion& c, const char* input, size_t left, Sink& sink) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(input);
  switch (c.target) {
    case Target::Utf16From1251: {
      const char16_t unit = bytes[0] == kUndefinedIn1251 ? char16_t(kUndefinedIn1251)
                                                         : kReplacement;
      sink.Put(&unit, sizeof unit);
      return 1;
    }
    case Target::Utf16FromUtf8:
      c.invalid = true;
      sink.Put(&kReplacement, sizeof kReplacement);
      return IllFormedLength(c.probe, bytes, left);
    case Target::Utf8FromUtf16:
      c.invalid = true;
      sink.Put("\xEF\xBF\xBD", 3);  // U+FFFD
      return left < sizeof(char16_t) ? left : sizeof(char16_t);
    case Target::Cp1251FromUtf16: {
      char16_t unit = 0;
      if (left >= sizeof unit) memcpy(&unit, input, sizeof unit);
      if (unit == kUndefinedIn1251) {
        sink.Put(&kUndefinedIn1251, 1);
      } else {
        c.usedDefault = true;
        sink.Put(&c.defaultChar, 1);
      }
      return left < sizeof unit ? left : sizeof unit;
    }
  }
  return left;
}

// Converts `length` bytes with iconv from `from` to `to` into the sink,
// handing every refused sequence to Refused. False when iconv cannot be
// opened or fails otherwise (out of memory).
bool Convert(Conversion& c, const char* to, const char* from, const char* text,
             size_t length, Sink& sink) {
  const iconv_t descriptor = iconv_open(to, from);
  if (descriptor == iconv_t(-1)) return false;
  const bool probes = c.target == Target::Utf16FromUtf8;
  c.probe = probes ? iconv_open(to, from) : iconv_t(-1);
  bool ok = !probes || c.probe != iconv_t(-1);
  char* input = const_cast<char*>(text);
  size_t left = length;
  // The converted text passes through here; the host converts passwords,
  // so nothing of it stays behind on the stack.
  char chunk[512];
  while (ok && left > 0) {
    char* output = chunk;
    size_t room = sizeof chunk;
    const bool converted = iconv(descriptor, &input, &left, &output, &room) != size_t(-1);
    const int error = converted ? 0 : errno;
    sink.Put(chunk, static_cast<size_t>(output - chunk));
    if (error == EILSEQ || error == EINVAL) {
      const size_t used = Refused(c, input, left, sink);
      input += used;
      left -= used;
    } else if (error != 0 && error != E2BIG) {
      ok = false;
    }
  }
  explicit_bzero(chunk, sizeof chunk);
  if (c.probe != iconv_t(-1)) iconv_close(c.probe);
  iconv_close(descriptor);
  return ok;
}

bool IsAnsi(uint32_t codePage) {
  return codePage == platform::CP_ACP || codePage == kCp1251;
}

// Windows' result: the count, 0 when it does not fit a given buffer.
int Result(const Sink& sink, size_t unitSize, int capacity) {
  if (capacity > 0 && sink.overflow) return 0;
  const size_t units = sink.count / unitSize;
  return units > 0x7FFFFFFF ? 0 : static_cast<int>(units);
}

}  // namespace

namespace platform {

// Both accept the code pages 0 (the ANSI code page, 1251), 1251 and 65001
// (UTF-8), a length of -1 (up to and including the terminating zero) or
// more than 0, and a capacity of 0 or more; anything else gives 0.
int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* text,
                        int textLength, char16_t* wide, int wideCapacity) {
  if (!text || textLength == 0 || textLength < -1 || wideCapacity < 0 ||
      (wideCapacity > 0 && !wide))
    return 0;
  if (!IsAnsi(codePage) && codePage != CP_UTF8) return 0;
  // Length -1: the text up to and including its terminating zero.
  const size_t length = textLength == -1 ? strlen(text) + 1 : size_t(textLength);
  Conversion c{IsAnsi(codePage) ? Target::Utf16From1251 : Target::Utf16FromUtf8,
               iconv_t(-1), '?', false, false};
  Sink sink{reinterpret_cast<char*>(wide), size_t(wideCapacity) * sizeof(char16_t), 0, false};
  if (!Convert(c, kUtf16, IsAnsi(codePage) ? "CP1251" : "UTF-8", text, length, sink))
    return 0;
  if (c.invalid && (flags & kMbErrInvalidChars)) return 0;
  return Result(sink, sizeof(char16_t), wideCapacity);
}

int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* wide,
                        int wideLength, char* text, int textCapacity,
                        const char* defaultChar, int* usedDefaultChar) {
  if (!wide || wideLength == 0 || wideLength < -1 || textCapacity < 0 ||
      (textCapacity > 0 && !text))
    return 0;
  if (!IsAnsi(codePage) && codePage != CP_UTF8) return 0;
  // Windows refuses a default character for UTF-8.
  if (codePage == CP_UTF8 && (defaultChar || usedDefaultChar)) return 0;
  size_t length = size_t(wideLength);
  if (wideLength == -1) {
    length = 0;
    while (wide[length] != 0) ++length;
    ++length;
  }
  Conversion c{IsAnsi(codePage) ? Target::Cp1251FromUtf16 : Target::Utf8FromUtf16,
               iconv_t(-1), defaultChar ? *defaultChar : '?', false, false};
  Sink sink{text, size_t(textCapacity), 0, false};
  if (!Convert(c, IsAnsi(codePage) ? "CP1251" : "UTF-8", kUtf16,
               reinterpret_cast<const char*>(wide), length * sizeof(char16_t), sink))
    return 0;
  if (usedDefaultChar) *usedDefaultChar = c.usedDefault ? 1 : 0;
  if (c.invalid && (flags & kWcErrInvalidChars)) return 0;
  return Result(sink, 1, textCapacity);
}

}  // namespace platform

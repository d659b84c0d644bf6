// Implementation of the code-page conversions for Linux: code page 1251,
// the module's on this build too, with glibc's iconv.
//
// glibc's CP1251 leaves the byte 0x98 undefined, where Windows maps it to
// U+0098; the one byte and the one character are mapped here by hand, so
// that both builds print and pass the same bytes.
#include "host/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

constexpr unsigned char kUndefinedByte = 0x98;
constexpr char kUndefinedUtf8[] = "\xC2\x98";  // U+0098

// Converts `in` from one code to another with iconv, calling `unmapped` at
// each sequence that iconv rejects: it appends what stands for it and
// returns how many input bytes it took, or 0 to fail the conversion.
template <typename Unmapped>
bool Convert(const char* to, const char* from, const std::string& in,
             std::string* out, Unmapped unmapped) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  bool ok = true;
  while (ok && inLeft > 0) {
    char buffer[256];
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out->append(buffer, static_cast<size_t>(outPtr - buffer));
    if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
    const size_t taken = errno == EILSEQ ? unmapped(inPtr, inLeft, out) : 0;
    ok = taken > 0;
    inPtr += taken;
    inLeft -= taken;
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

unsigned ModuleCodePage() { return 1251; }

std::string ModuleToUtf8(const char* text) {
  std::string utf8;
  if (text == nullptr) return utf8;
  // Every other byte of code page 1251 has a character.
  Convert("UTF-8", "CP1251", text, &utf8,
          [](const char* at, size_t, std::string* out) -> size_t {
            if (static_cast<unsigned char>(*at) != kUndefinedByte) return 0;
            out->append(kUndefinedUtf8);
            return 1;
          });
  return utf8;
}

bool Utf8ToModule(const std::string& utf8, std::string* text) {
  return Convert("CP1251", "UTF-8", utf8, text,
                 [](const char* at, size_t left, std::string* out) -> size_t {
                   if (left < 2 || std::memcmp(at, kUndefinedUtf8, 2) != 0)
                     return 0;
                   out->push_back(static_cast<char>(kUndefinedByte));
                   return 2;
                 });
}

}  // namespace host

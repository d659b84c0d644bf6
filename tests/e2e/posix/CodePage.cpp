// The tests' code-page conversions on Linux: glibc's iconv with code page
// 1251, the module's on this build too. The tests' texts hold no byte 0x98,
// which glibc's table leaves out.
#include "tests/e2e/CodePage.h"

#include <iconv.h>

namespace module_under_test {
namespace {

std::string Convert(const char* to, const char* from, const std::string& text) {
  iconv_t descriptor = iconv_open(to, from);
  if (descriptor == reinterpret_cast<iconv_t>(-1)) return "(no conversion)";
  std::string out(text.size() * 4 + 4, '\0');
  char* input = const_cast<char*>(text.data());
  char* output = &out[0];
  size_t left = text.size(), room = out.size();
  const bool ok = iconv(descriptor, &input, &left, &output, &room) != size_t(-1);
  iconv_close(descriptor);
  if (!ok) return "(not convertible)";
  out.resize(out.size() - room);
  return out;
}

}  // namespace

std::string AnsiFromUtf8(const std::string& utf8) { return Convert("CP1251", "UTF-8", utf8); }
std::string Utf8FromAnsi(const std::string& ansi) { return Convert("UTF-8", "CP1251", ansi); }

}  // namespace module_under_test

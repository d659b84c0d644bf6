// The tests' code-page conversions on Windows: through UTF-16 with the
// system's ANSI code page (1251 under the ru_RU locale that wine-run sets).
#include "tests/e2e/CodePage.h"

#include <windows.h>

namespace module_under_test {
namespace {

std::string Convert(const std::string& text, UINT from, UINT to) {
  if (text.empty()) return text;
  const int wide = MultiByteToWideChar(from, 0, text.data(), (int)text.size(), nullptr, 0);
  std::wstring w(wide, L'\0');
  MultiByteToWideChar(from, 0, text.data(), (int)text.size(), &w[0], wide);
  const int size = WideCharToMultiByte(to, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(to, 0, w.data(), wide, &out[0], size, nullptr, nullptr);
  return out;
}

}  // namespace

std::string AnsiFromUtf8(const std::string& utf8) { return Convert(utf8, CP_UTF8, CP_ACP); }
std::string Utf8FromAnsi(const std::string& ansi) { return Convert(ansi, CP_ACP, CP_UTF8); }

}  // namespace module_under_test

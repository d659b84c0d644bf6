// UTF-16 conversions for the Windows build, with MultiByteToWideChar and
// WideCharToMultiByte.
#include "host/windows/Wide.h"

#include <windows.h>

namespace host {

// Converts in two passes each way: a call without a buffer gives the length, and a second call
// fills a string of exactly that size. Lengths are passed explicitly, so embedded zeros are
// converted and no terminator is counted. The UTF-8 pair only fixes the code page.
std::wstring CodePageToWide(unsigned codePage, const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int n =
      MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, &wide[0], n);
  return wide;
}

std::string WideToCodePage(unsigned codePage, const std::wstring& wide,
                           bool* usedDefault) {
  // Cleared before the early returns, so empty or failed input reports false.
  if (usedDefault) *usedDefault = false;
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  // UTF-8 takes no default-character flag.
  BOOL defaulted = FALSE;
  // Windows rejects the call if a flag pointer comes with CP_UTF8, so defaulted keeps its FALSE
  // there.
  WideCharToMultiByte(codePage, 0, wide.data(), length, &out[0], n, nullptr,
                      codePage == CP_UTF8 ? nullptr : &defaulted);
  if (usedDefault) *usedDefault = defaulted != FALSE;
  return out;
}

std::string WideToUtf8(const std::wstring& wide) {
  return WideToCodePage(CP_UTF8, wide, nullptr);
}

std::wstring Utf8ToWide(const std::string& utf8) {
  return CodePageToWide(CP_UTF8, utf8);
}

}  // namespace host

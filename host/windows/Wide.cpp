// UTF-16 conversions for the Windows build, with MultiByteToWideChar and
// WideCharToMultiByte, into standard strings or into the wiped ones of
// passwords (Wide and Text: std::wstring and std::string, or WideSecret
// and Secret).
#include "host/windows/Wide.h"

#include <windows.h>

namespace host {
namespace {

// Works in two passes: the first call, with no buffer, measures, and the second fills a string
// resized to exactly that. The length is passed explicitly, so embedded zeros survive and no
// terminator is counted into the result.
template <class Wide, class Text>
Wide ToWide(unsigned codePage, const Text& text) {
  Wide wide;
  // The API rejects a length of 0, so empty text returns before the call.
  if (text.empty()) return wide;
  const int length = static_cast<int>(text.size());
  const int n =
      MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  // A failed measurement gives an empty string; callers get no error.
  if (n <= 0) return wide;
  wide.resize(static_cast<size_t>(n));
  MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), n);
  return wide;
}

template <class Text, class Wide>
Text FromWide(unsigned codePage, const Wide& wide, bool* usedDefault) {
  // Cleared first, so the early returns for empty or unconvertible text leave it defined too.
  if (usedDefault) *usedDefault = false;
  Text out;
  if (wide.empty()) return out;
  const int length = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  // UTF-8 takes no default-character flag.
  BOOL defaulted = FALSE;
  // With UTF-8 a non-null flag pointer would make the call fail, so defaulted stays FALSE and
  // *usedDefault reports false there.
  WideCharToMultiByte(codePage, 0, wide.data(), length, out.data(), n, nullptr,
                      codePage == CP_UTF8 ? nullptr : &defaulted);
  if (usedDefault) *usedDefault = defaulted != FALSE;
  return out;
}

}  // namespace

std::wstring CodePageToWide(unsigned codePage, const std::string& text) {
  return ToWide<std::wstring>(codePage, text);
}

// The secret overload builds its result directly in a WideSecret, so no plain std::wstring holds
// the password here.
WideSecret CodePageToWide(unsigned codePage, const Secret& text) {
  return ToWide<WideSecret>(codePage, text);
}

std::string WideToCodePage(unsigned codePage, const std::wstring& wide,
                           bool* usedDefault) {
  return FromWide<std::string>(codePage, wide, usedDefault);
}

Secret WideToCodePage(unsigned codePage, const WideSecret& wide,
                      bool* usedDefault) {
  return FromWide<Secret>(codePage, wide, usedDefault);
}

std::string WideToUtf8(const std::wstring& wide) {
  return WideToCodePage(CP_UTF8, wide, nullptr);
}

Secret WideToUtf8(const WideSecret& wide) {
  return WideToCodePage(CP_UTF8, wide, nullptr);
}

std::wstring Utf8ToWide(const std::string& utf8) {
  return CodePageToWide(CP_UTF8, utf8);
}

WideSecret Utf8ToWide(const Secret& utf8) {
  return CodePageToWide(CP_UTF8, utf8);
}

}  // namespace host

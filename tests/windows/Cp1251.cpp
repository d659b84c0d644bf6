#include "Cp1251.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

constexpr UINT kCyrillic = 1251;

std::wstring Utf16(const char* utf8) {
  int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (count <= 0) {
    ADD_FAILURE() << "not valid UTF-8: " << utf8;
    return std::wstring();
  }
  std::wstring wide(count, L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &wide[0], count);
  wide.resize(count - 1);  // drop the terminating zero
  return wide;
}

}  // namespace

std::string Cp1251(const char* utf8) {
  std::wstring wide = Utf16(utf8);
  if (wide.empty()) return std::string();
  int count = WideCharToMultiByte(kCyrillic, WC_NO_BEST_FIT_CHARS, wide.data(),
                                  static_cast<int>(wide.size()), nullptr, 0,
                                  nullptr, nullptr);
  std::string bytes(count, '\0');
  BOOL lossy = FALSE;
  WideCharToMultiByte(kCyrillic, WC_NO_BEST_FIT_CHARS, wide.data(),
                      static_cast<int>(wide.size()), &bytes[0], count, nullptr,
                      &lossy);
  EXPECT_FALSE(lossy) << "code page 1251 cannot hold all of: " << utf8;
  return bytes;
}

std::string WithArgument(std::string text, const std::string& argument) {
  size_t at = text.find("%s");
  EXPECT_NE(at, std::string::npos) << "no %s in the format";
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

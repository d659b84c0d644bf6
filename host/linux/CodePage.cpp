// Implementation of the code-page conversions for Linux: code page 1251,
// the module's on this build too, through UTF-16 as on Windows, with the
// library's own MultiByteToWideChar and WideCharToMultiByte
// (platform/emulation/CodePages.cpp, the vorn_codepages library), which map
// the byte 0x98 to U+0098 and back as Windows does.
#include "host/loader/CodePage.h"

#include "platform/platform.h"

namespace host {
namespace {

constexpr uint32_t kCodePage = 1251;
constexpr uint32_t kMbErrInvalidChars = 0x08;  // MB_ERR_INVALID_CHARS

// `text` (not empty) as UTF-16; false when the conversion gives nothing,
// as for ill-formed text under kMbErrInvalidChars. Text and Wide: the
// standard strings, or the wiped ones of passwords.
template <class Text, class Wide>
bool ToWide(uint32_t codePage, uint32_t flags, const Text& text, Wide* wide) {
  const int length = static_cast<int>(text.size());
  const int n = platform::MultiByteToWideChar(codePage, flags, text.data(),
                                              length, nullptr, 0);
  if (n <= 0) return false;
  wide->resize(static_cast<size_t>(n));
  return platform::MultiByteToWideChar(codePage, flags, text.data(), length,
                                       wide->data(), n) == n;
}

// `wide` (not empty) in a code page; *usedDefault (null for UTF-8, which
// takes none) is set when a character had no form there.
template <class Wide, class Text>
bool FromWide(uint32_t codePage, const Wide& wide, Text* text, int* usedDefault) {
  const int length = static_cast<int>(wide.size());
  const int n = platform::WideCharToMultiByte(codePage, 0, wide.data(), length,
                                              nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  text->resize(static_cast<size_t>(n));
  return platform::WideCharToMultiByte(codePage, 0, wide.data(), length,
                                       text->data(), n, nullptr,
                                       usedDefault) == n;
}

template <class Wide, class Text>
bool ToModule(const Text& utf8, Text* text) {
  text->clear();
  if (utf8.empty()) return true;
  Wide wide;
  int usedDefault = 0;
  return ToWide(platform::CP_UTF8, kMbErrInvalidChars, utf8, &wide) &&
         FromWide(kCodePage, wide, text, &usedDefault) && usedDefault == 0;
}

}  // namespace

unsigned ModuleCodePage() { return kCodePage; }

std::string ModuleToUtf8(const char* text) {
  std::u16string wide;
  std::string utf8;
  // Every byte of code page 1251 has a character.
  if (text != nullptr && *text != '\0' && ToWide(kCodePage, 0, std::string(text), &wide))
    FromWide(platform::CP_UTF8, wide, &utf8, nullptr);
  return utf8;
}

bool Utf8ToModule(const std::string& utf8, std::string* text) {
  return ToModule<std::u16string>(utf8, text);
}

bool Utf8ToModule(const Secret& utf8, Secret* text) {
  return ToModule<BasicSecret<char16_t>>(utf8, text);
}

}  // namespace host

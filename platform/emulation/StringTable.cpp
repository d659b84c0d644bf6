// The module's string table, made from module/resources/texts.h.
//
// Users: platform/fake/ and platform/linux/. On Windows the resource
// compiler stores these texts as UTF-16 and LoadStringA converts them to
// the ANSI code page; this file does the same through the code pages of
// CodePages.cpp, so both native builds hand out code page 1251.
#include <stdlib.h>
#include <string.h>

#include "module/resources/texts.h"
#include "platform/platform.h"

namespace {

// Entry `id` of string-table block 1: ids 0 to 5 hold the module's texts,
// 6 to 15 are empty, others do not exist; the last two read alike.
const char* EntryText(uint32_t id) {
  static const char* const kTexts[] = {VORN_TEXT_0, VORN_TEXT_1, VORN_TEXT_2,
                                       VORN_TEXT_3, VORN_TEXT_4, VORN_TEXT_5};
  return id < sizeof(kTexts) / sizeof(kTexts[0]) ? kTexts[id] : nullptr;
}

// The UTF-8 text in the ANSI code page: a new zero-terminated buffer and
// its length, or null when memory runs out.
char* AnsiFromUtf8(const char* utf8, int* length) {
  const int utf8Length = static_cast<int>(strlen(utf8));
  const int wideCount =
      platform::MultiByteToWideChar(platform::CP_UTF8, 0, utf8, utf8Length, nullptr, 0);
  char16_t* wide = static_cast<char16_t*>(malloc(sizeof(char16_t) * (wideCount + 1)));
  char* ansi = nullptr;
  if (wide && platform::MultiByteToWideChar(platform::CP_UTF8, 0, utf8, utf8Length, wide,
                                            wideCount) == wideCount) {
    *length = platform::WideCharToMultiByte(platform::CP_ACP, 0, wide, wideCount, nullptr, 0,
                                            nullptr, nullptr);
    ansi = static_cast<char*>(malloc(static_cast<size_t>(*length) + 1));
    if (ansi) {
      platform::WideCharToMultiByte(platform::CP_ACP, 0, wide, wideCount, ansi, *length,
                                    nullptr, nullptr);
      ansi[*length] = '\0';
    }
  }
  free(wide);
  return ansi;
}

}  // namespace

namespace platform {

// Accepts any id and a buffer of bufferMax > 0 bytes: at most
// bufferMax - 1 characters and a terminating zero; 0 for an entry that is
// empty or missing (ids other than 0 to 5).
int LoadStringA(ModuleInstance, uint32_t id, char* buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) return 0;
  buffer[0] = '\0';
  const char* utf8 = EntryText(id);
  if (!utf8 || !*utf8) return 0;
  int length = 0;
  char* ansi = AnsiFromUtf8(utf8, &length);
  if (!ansi) return 0;
  const int copied = length < bufferMax ? length : bufferMax - 1;
  memcpy(buffer, ansi, static_cast<size_t>(copied));
  buffer[copied] = '\0';
  free(ansi);
  return copied;
}

}  // namespace platform

// vorn-codepage-dump: what the platform's conversions give for every high
// byte of code page 1251 and for the module's kinds of UTF-16 text, one
// line each. Built for Windows (run under Wine) and natively over
// platform/emulation/, and compare_codepages.sh compares the two outputs.
#include <stdio.h>

#include "platform/platform.h"

namespace {

void PrintBytes(const char* label, const char* text, int count, int usedDefault) {
  printf("%s %d", label, count);
  for (int i = 0; i < count; ++i) printf(" %02X", static_cast<unsigned char>(text[i]));
  if (usedDefault >= 0) printf(" default %d", usedDefault);
  printf("\n");
}

void Narrow(uint32_t codePage, const char* label, const char16_t* wide, int length) {
  char text[64];
  int usedDefault = 0;
  const bool ansi = codePage != platform::CP_UTF8;
  const int count = platform::WideCharToMultiByte(codePage, 0, wide, length, text, sizeof text,
                                                  nullptr, ansi ? &usedDefault : nullptr);
  PrintBytes(label, text, count, ansi ? usedDefault : -1);
}

}  // namespace

int main() {
  // Every high byte to UTF-16 and back, through the ANSI code page.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char text = static_cast<char>(byte);
    char16_t wide[2] = {0, 0};
    const int count = platform::MultiByteToWideChar(platform::CP_ACP, 0, &text, 1, wide, 2);
    char back[4] = {0};
    int usedDefault = 0;
    const int backCount = platform::WideCharToMultiByte(platform::CP_ACP, 0, wide, count, back,
                                                        sizeof back, nullptr, &usedDefault);
    printf("%02X -> %d %04X -> %d %02X default %d\n", byte, count,
           static_cast<unsigned>(wide[0]), backCount, static_cast<unsigned char>(back[0]),
           usedDefault);
  }
  // Characters that 1251 lacks and have no best fit on Windows, a
  // surrogate pair, lone surrogates; and the same as UTF-8.
  const struct {
    const char* label;
    const char16_t* wide;
    int length;
  } texts[] = {
      {"hiragana", u"\u3042", 1},      {"pair", u"\U0001F600", 2},
      {"high", u"\xD800", 1},          {"low", u"\xDC00", 1},
      {"sharp-s", u"\u00DF", 1},       {"cyrillic", u"\u0416\u0451\u2116", 3},
  };
  for (const auto& t : texts) {
    char label[32];
    snprintf(label, sizeof label, "1251 %s", t.label);
    Narrow(platform::CP_ACP, label, t.wide, t.length);
    snprintf(label, sizeof label, "utf-8 %s", t.label);
    Narrow(platform::CP_UTF8, label, t.wide, t.length);
  }
  return 0;
}

// Implementation of the code-page conversions for Windows: the system's
// ANSI code page (CP_ACP), the one that the module's texts are in.
#include "host/loader/CodePage.h"

#include <windows.h>

#include "host/windows/Wide.h"

namespace host {

unsigned ModuleCodePage() { return GetACP(); }

std::string ModuleToUtf8(const char* text) {
  if (text == nullptr) return std::string();
  return WideToUtf8(CodePageToWide(CP_ACP, text));
}

bool Utf8ToModule(const std::string& utf8, std::string* text) {
  const std::wstring wide = Utf8ToWide(utf8);
  // Invalid UTF-8 came back as U+FFFD; a round trip through UTF-8 shows it.
  if (WideToUtf8(wide) != utf8) return false;
  bool usedDefault = false;
  *text = WideToCodePage(CP_ACP, wide, &usedDefault);
  if (usedDefault) return false;
  // A character that maps to a look-alike ("best fit", or UTF-8 as the ANSI
  // code page, which has no default flag): compare the round trip.
  return CodePageToWide(CP_ACP, *text) == wide;
}

}  // namespace host

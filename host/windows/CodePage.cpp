// Implementation of the code-page conversions for Windows: the system's
// ANSI code page (CP_ACP), the one that the module's texts are in.
#include "host/loader/CodePage.h"

#include <windows.h>

#include "host/windows/Wide.h"

namespace host {
namespace {

// UTF-8 in the ANSI code page through UTF-16, for standard strings and for
// passwords alike.
template <class Text>
bool ToModule(const Text& utf8, Text* text) {
  const auto wide = Utf8ToWide(utf8);
  // Invalid UTF-8 came back as U+FFFD; a round trip through UTF-8 shows it.
  if (!(WideToUtf8(wide) == utf8)) return false;
  bool usedDefault = false;
  *text = WideToCodePage(CP_ACP, wide, &usedDefault);
  if (usedDefault) return false;
  // A character that maps to a look-alike ("best fit", or UTF-8 as the ANSI
  // code page, which has no default flag): compare the round trip.
  return CodePageToWide(CP_ACP, *text) == wide;
}

}  // namespace

unsigned ModuleCodePage() { return GetACP(); }

std::string ModuleToUtf8(const char* text) {
  if (text == nullptr) return std::string();
  return WideToUtf8(CodePageToWide(CP_ACP, std::string(text)));
}

bool Utf8ToModule(const std::string& utf8, std::string* text) {
  return ToModule(utf8, text);
}

bool Utf8ToModule(const Secret& utf8, Secret* text) {
  return ToModule(utf8, text);
}

}  // namespace host

// UTF-16 and UTF-8 on Windows: the wide texts of the Windows API against the
// UTF-8 texts that the rest of the host and the loader keep.
#pragma once

#include <string>

#include "host/terminal/Secret.h"

namespace host {

// A password in UTF-16.
using WideSecret = BasicSecret<wchar_t>;

// Invalid UTF-16 (a lone surrogate) becomes U+FFFD.
std::string WideToUtf8(const std::wstring& wide);
Secret WideToUtf8(const WideSecret& wide);
// Invalid UTF-8 becomes U+FFFD.
std::wstring Utf8ToWide(const std::string& utf8);
WideSecret Utf8ToWide(const Secret& utf8);

// Between a code page and UTF-16; *usedDefault (may be null) is set when a
// character had no form in the code page. Invalid input maps as Windows maps
// it, without failing. The secret forms wipe what they leave behind.
std::wstring CodePageToWide(unsigned codePage, const std::string& text);
WideSecret CodePageToWide(unsigned codePage, const Secret& text);
std::string WideToCodePage(unsigned codePage, const std::wstring& wide,
                           bool* usedDefault);
Secret WideToCodePage(unsigned codePage, const WideSecret& wide,
                      bool* usedDefault);

}  // namespace host

// UTF-16 and UTF-8 on Windows: the wide texts of the Windows API against the
// UTF-8 texts that the rest of the host and the loader keep.
#pragma once

#include <string>

namespace host {

// Invalid UTF-16 (a lone surrogate) becomes U+FFFD.
std::string WideToUtf8(const std::wstring& wide);
// Invalid UTF-8 becomes U+FFFD.
std::wstring Utf8ToWide(const std::string& utf8);

// Between a code page and UTF-16; *usedDefault (may be null) is set when a
// character had no form in the code page. Invalid input maps as Windows maps
// it, without failing.
std::wstring CodePageToWide(unsigned codePage, const std::string& text);
std::string WideToCodePage(unsigned codePage, const std::wstring& wide,
                           bool* usedDefault);

}  // namespace host

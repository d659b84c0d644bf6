// The tests' own conversions between UTF-8, in which they write their texts,
// and the module's code page 1251: Windows' conversions with the system's
// ANSI code page (windows/CodePage.cpp), iconv natively (posix/CodePage.cpp).
#pragma once

#include <string>

namespace module_under_test {

std::string AnsiFromUtf8(const std::string& utf8);
std::string Utf8FromAnsi(const std::string& ansi);

}  // namespace module_under_test

// The module's texts as the host receives them: code page 1251 bytes.
#pragma once

#include <string>

// The code page 1251 form of a UTF-8 text (one byte per character). A
// character that code page 1251 cannot hold fails the running test.
std::string Cp1251(const char* utf8);

// `text` with its first "%s" replaced by `argument`.
std::string WithArgument(std::string text, const std::string& argument);

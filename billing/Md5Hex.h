#pragma once

#include "text/Text.h"

// The MD5 digest of the text's bytes up to its first zero byte, as 32
// upper-case hexadecimal digits.
Text Md5Hex(const Text& text);

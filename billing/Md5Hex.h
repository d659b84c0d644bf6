#pragma once

#include "text/Text.h"

// The MD5 digest of the text's bytes up to its first zero byte, as 32
// upper-case hexadecimal digits; the empty text, with NTE_BAD_ALGID as
// the last error, where the system offers no MD5.
Text Md5Hex(const Text& text);

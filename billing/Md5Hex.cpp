// The MD5 digest of a text as 32 upper-case hexadecimal digits.
#include "billing/Md5Hex.h"

#include <string.h>

#include "platform/platform.h"
#include "text/StringHelpers.h"

Text Md5Hex(const Text& text) {
  unsigned char digest[platform::Md5DigestSize];
  const char* bytes = text.CStr();
  Text hex;
  if (!platform::Md5Digest(bytes, static_cast<uint32_t>(strlen(bytes)), digest)) {
    platform::SetLastError(platform::NTE_BAD_ALGID);
    return hex;
  }

  for (unsigned char byte : digest) hex.Append(IntToHexText(byte, 2));
  return hex;
}

// Md5Hex: the standard MD5 digest as 32 upper-case hexadecimal digits.
#include <string>

#include <gtest/gtest.h>

#include "billing/Md5Hex.h"

namespace {

std::string Str(const Text& text) { return std::string(text.CStr(), text.Length()); }

// The test suite of RFC 1321, and bytes of code page 1251 hashed as they are.
TEST(Md5HexTest, GivesStandardDigestInUpperCase) {
  const struct {
    Text text;
    const char* expected;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
      {"\xC4\xE0", "72D090D724CA4072DFA1E631D92DD2E4"},
      // Only the bytes up to the first zero byte count.
      {Text("ab\0cd", 5), "187EF4436122D1CC2F40DC2B92F0EBA0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(Md5Hex(c.text)), c.expected) << Str(c.text);
}

}  // namespace

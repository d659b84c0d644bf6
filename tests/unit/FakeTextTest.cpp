// The text half of the fake platform behaves as the Windows calls it
// stands for, so that the tests above it see what Windows would give.
#include <string>

#include <gtest/gtest.h>

#include "platform/fake/FakeText.h"
#include "platform/platform.h"

namespace {

// Compares the fake's code page conversions and its formatter with fixed bytes, counts and return
// values. Decoding goes mostly through ToWide, which makes the usual pair of calls: one without a
// buffer to learn the count, then one that fills a string of that size and must return the same
// count. Encoding is called directly, because its sizing and its report of default characters are
// themselves under test.
std::u16string ToWide(uint32_t codePage, const std::string& bytes) {
  int count = platform::MultiByteToWideChar(codePage, 0, bytes.data(),
                                            static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(count), u'\0');
  EXPECT_EQ(platform::MultiByteToWideChar(codePage, 0, bytes.data(),
                                          static_cast<int>(bytes.size()), &wide[0], count),
            count);
  return wide;
}

TEST(FakeCodePagesTest, Cp1251RoundTripsEveryByte) {
  std::string all;
  // The loop starts at 1, so byte b stands at index b - 1, which is why 1 is subtracted in the
  // lookups below.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::u16string wide = ToWide(platform::CP_ACP, all);
  ASSERT_EQ(wide.size(), all.size());
  EXPECT_EQ(wide[0xC0 - 1], u'\x0410');
  EXPECT_EQ(wide[0xFF - 1], u'\x044F');
  EXPECT_EQ(wide[0xA8 - 1], u'\x0401');
  EXPECT_EQ(wide[0x96 - 1], u'\x2013');
  EXPECT_EQ(wide[0x88 - 1], u'\x20AC');
  // Code page 1251 has no character for byte 0x98. It maps to the control code of the same value,
  // and without that the round trip would lose this byte.
  EXPECT_EQ(wide[0x98 - 1], u'\x0098');
  EXPECT_EQ(wide[0xB9 - 1], u'\x2116');

  std::string back(all.size(), '\0');
  // Starts at -1 so that the 0 expected below can only have been written by the call.
  int usedDefault = -1;
  EXPECT_EQ(platform::WideCharToMultiByte(platform::CP_ACP, 0, wide.data(),
                                          static_cast<int>(wide.size()), &back[0],
                                          static_cast<int>(back.size()), nullptr, &usedDefault),
            static_cast<int>(all.size()));
  EXPECT_EQ(back, all);
  EXPECT_EQ(usedDefault, 0);
}

// One default character for each UTF-16 unit, a surrogate pair giving two,
// as Wine gives them. (Windows would first try a best-fit table, which
// has nothing for these characters.)
TEST(FakeCodePagesTest, UnmappableCharactersBecomeDefaultCharacter) {
  const std::u16string wide = u"a\u3042\U0001F600b";
  // The call is given an explicit length and writes no terminating zero; the zeroed array supplies
  // the one that std::string(out) needs.
  char out[8] = {};
  int usedDefault = 0;
  EXPECT_EQ(platform::WideCharToMultiByte(platform::CP_ACP, 0, wide.data(),
                                          static_cast<int>(wide.size()), out, sizeof out,
                                          nullptr, &usedDefault),
            5);
  EXPECT_EQ(std::string(out), "a???b");
  EXPECT_EQ(usedDefault, 1);
}

TEST(FakeCodePagesTest, Utf8DecodesAndReplacesInvalidParts) {
  // A cut-off but so far valid sequence gives one U+FFFD, as E2 80 does. Where the second byte
  // cannot follow the first, each byte gives its own: ED A0 80 would be a surrogate and gives
  // three, F4 90 80 80 lies above U+10FFFF and gives four.
  const struct {
    std::string utf8;
    std::u16string wide;
  } cases[] = {
      {"\xD0\x94\xD0\xB0", u"\x0414\x0430"},
      {"\xE2\x80\x93", u"\x2013"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\x80z", u"a\xFFFDz"},
      {"\xC0\x80", u"\xFFFD\xFFFD"},
      {"\xE2\x80", u"\xFFFD"},
      {"\xE2\x80z", u"\xFFFDz"},
      {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
      {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"\xFF", u"\xFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToWide(platform::CP_UTF8, c.utf8), c.wide) << c.utf8;
}

TEST(FakeCodePagesTest, EncodesUtf8AndFollowsWindowsSizingRules) {
  // Five UTF-16 units: two single ones, a surrogate pair and a lone surrogate. The last is encoded
  // as U+FFFD, the three bytes EF BF BD.
  const std::u16string wide = u"\x0414\x2013\U0001F600\xD800";
  EXPECT_EQ(platform::WideCharToMultiByte(platform::CP_UTF8, 0, wide.data(), 5, nullptr, 0,
                                          nullptr, nullptr),
            2 + 3 + 4 + 3);
  char out[12];
  EXPECT_EQ(platform::WideCharToMultiByte(platform::CP_UTF8, 0, wide.data(), 5, out, 11,
                                          nullptr, nullptr),
            0) << "buffer too small";
  ASSERT_EQ(platform::WideCharToMultiByte(platform::CP_UTF8, 0, wide.data(), 5, out, 12,
                                          nullptr, nullptr),
            12);
  EXPECT_EQ(std::string(out, 12), "\xD0\x94\xE2\x80\x93\xF0\x9F\x98\x80\xEF\xBF\xBD");

  int usedDefault = 0;
  // One unit needs two bytes and would fit easily, so the 0 comes from passing the usedDefault
  // pointer.
  EXPECT_EQ(platform::WideCharToMultiByte(platform::CP_UTF8, 0, wide.data(), 1, out, 12,
                                          nullptr, &usedDefault),
            0) << "UTF-8 takes no default character";
  // Length -1 counts the terminating zero.
  EXPECT_EQ(platform::MultiByteToWideChar(platform::CP_ACP, 0, "ab", -1, nullptr, 0), 3);
  // A length of 0 also returns 0, so the result alone does not tell it from a failed call.
  EXPECT_EQ(platform::MultiByteToWideChar(platform::CP_ACP, 0, "ab", 0, nullptr, 0), 0);
}

TEST(FakeFormatterTest, HandlesTheModulesConversions) {
  char buffer[platform::FormatBufferSize];
  // The second slot is a null address and prints as (null). The -7 is stored as 4294967289, which
  // %d has to read back as a signed 32-bit number.
  const platform::FormatSlot slots[16] = {
      reinterpret_cast<platform::FormatSlot>("x"), 0, static_cast<uint32_t>(-7)};
  // %x is copied out as it stands rather than converted. The 19 counts the characters without the
  // zero.
  EXPECT_EQ(platform::wvsprintfA(buffer, "[%s|%s|%d] 5%% %x", slots), 19);
  EXPECT_EQ(std::string(buffer), "[x|(null)|-7] 5% %x");
}

TEST(FakeFormatterTest, WritesAtMost1024BytesWithTheZero) {
  const std::string longText(3000, 'z');
  const platform::FormatSlot slots[16] = {reinterpret_cast<platform::FormatSlot>(longText.c_str())};
  // One byte more than the formatter may use; the 'G' placed there must survive.
  char buffer[platform::FormatBufferSize + 1];
  buffer[platform::FormatBufferSize] = 'G';
  EXPECT_EQ(platform::wvsprintfA(buffer, "%s", slots), 1023);
  EXPECT_EQ(std::string(buffer), std::string(1023, 'z'));
  EXPECT_EQ(buffer[platform::FormatBufferSize], 'G');
}

}  // namespace

// Number output and parsing, trimming, marker replacement and element
// reading.
#include <float.h>
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "text/StringHelpers.h"

namespace {

// Drives each text helper with a table of inputs and expected results, and prints the input with a
// failure, since the line number is the same for a whole table. The helpers have no error result
// of their own: the parsers answer 0 for invalid text and the extractors an empty text. The last
// check joins two of them, feeding what GetTagValue returns to ParseIntOrZero. Str keeps zero
// bytes, so texts with a zero inside are compared in full.
std::string Str(const Text& text) { return std::string(text.CStr(), text.Length()); }

TEST(IntToTextTest, WritesDecimalDigits) {
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that simply negates the
  // value first would overflow on it.
  const struct {
    int32_t value;
    const char* expected;
  } cases[] = {
      {0, "0"},          {7, "7"},
      {-5, "-5"},        {1000, "1000"},
      {2147483647, "2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(IntToText(c.value)), c.expected) << c.value;
}

TEST(IntToHexTextTest, WritesUpperCaseDigitsFilledToWidth) {
  // The width is a minimum and never cuts: 4096 at width 2 stays "1000". Zero and negative widths
  // add nothing, and a width above eight still fills with zeros. Negative values appear as their
  // 32-bit two's complement pattern, so -1 gives eight F.
  const struct {
    int32_t value;
    int32_t width;
    const char* expected;
  } cases[] = {
      {0, 0, "0"},       {0, 2, "00"},
      {10, 2, "0A"},     {255, 2, "FF"},
      {4096, 2, "1000"}, {-1, 2, "FFFFFFFF"},
      {INT32_MIN, 0, "80000000"},
      {0x1F, -3, "1F"},  {0xABCDEF, 8, "00ABCDEF"},
      {1, 20, "00000000000000000001"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(IntToHexText(c.value, c.width)), c.expected) << c.value << " " << c.width;
}

TEST(ParseIntOrZeroTest, ReadsWholeTextOrGivesZero) {
  // Leading spaces are skipped, but a leading tab or a trailing space makes the text invalid. A
  // sign may stand before the hexadecimal prefixes "$", "x" and "0x". Hexadecimal digits fill 32
  // bits: "$FFFFFFFF" is -1, and its negation "-$FFFFFFFF" is 1. Leading zeros do not count toward
  // the limit, but "$100000000" needs a 33rd bit and gives 0 instead of wrapping. Decimal numbers
  // must fit the signed range, so 2147483648 gives 0 while -2147483648 is still read.
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {" 42", 42},
      {"42 ", 0},
      {"+7", 7},
      {"-0", 0},
      {"007", 7},
      {"08", 8},
      {"$1F", 31},
      {"x1f", 31},
      {"X1F", 31},
      {"0X1F", 31},
      {"0x1f", 31},
      {"-$10", -16},
      {"+$10", 16},
      {"$FFFFFFFF", -1},
      {"$00000000FFFFFFFF", -1},
      {"-$80000000", INT32_MIN},
      {"-$FFFFFFFF", 1},
      {"$100000000", 0},
      {"$100000001", 0},
      {"$1FFFFFFFF", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", INT32_MIN},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"0000000000000000000012", 12},
      {"1.5", 0},
      {"1,5", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"\t5", 0},
      {"$", 0},
      {"0x", 0},
      {"$1G", 0},
      {"0x1F ", 0},
      {"00x1", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseIntOrZero(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ParseIntOrZeroTest, ZeroByteInsideMakesTextInvalid) {
  // The literal is in two parts because "\03" would be a single octal escape. The length 4 takes
  // in the zero and the 3 behind it, so reading only up to the zero would wrongly give 12.
  EXPECT_EQ(ParseIntOrZero(Text("12\0" "3", 4)), 0);
}

TEST(ParseFloatOrZeroTest, ReadsWholeTextOrGivesZero) {
  // Only a point separates the fraction, whatever the locale, so "1,5" is invalid. Digits may be
  // missing on one side of the point but not on both, and an "e" needs digits after it. "1e-5000"
  // is well formed and gives 0 because it is too small to represent.
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"123.45", 123.45},
      {"-0.5", -0.5},
      {" 12", 12},
      {"12 ", 0},
      {"1,5", 0},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"2.5E-1", 0.25},
      {"1e+2", 100},
      {"+5", 5},
      {"152.40", 152.4},
      {"0.1", 0.1},
      {"300", 300},
      {".", 0},
      {"e5", 0},
      {"-.e1", 0},
      {"1.2.3", 0},
      {"1e2.5", 0},
      {"1e", 0},
      {"1e-", 0},
      {"1ee2", 0},
      {"--1", 0},
      {"\t1", 0},
      {"-", 0},
      {"", 0},
      {"   ", 0},
      {"1e-5000", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<double>(ParseFloatOrZero(c.text)), c.expected)
        << '"' << c.text << '"';
}

// Extreme but well-formed numbers end at once with a finite or infinite
// value, never hang.
TEST(ParseFloatOrZeroTest, ExtremeExponentsAndDigitCountsEndQuickly) {
  // Only infinity is greater than LDBL_MAX, so this asks for overflow and not merely for a large
  // number.
  EXPECT_GT(ParseFloatOrZero("1e999999999999999999999999"), LDBL_MAX);
  EXPECT_EQ(ParseFloatOrZero("1e-999999999999999999999999"), 0.0L);
  // A zero mantissa has to stay zero: multiplying it by an infinite power of ten would give NaN.
  EXPECT_EQ(ParseFloatOrZero("0e999999999999999999999999"), 0.0L);
  // An exponent of 100000 digits overflows any integer type, so its value has to be capped while
  // it is read.
  std::string longExponent = "1e-" + std::string(100000, '9');
  EXPECT_EQ(ParseFloatOrZero(longExponent.c_str()), 0.0L);

  // More fraction digits than one scaling step covers.
  std::string manyZeros = "0." + std::string(9000, '0') + "1e9001";
  // The 1 is the 9001st fraction digit, so the value is 10^-9001 * 10^9001 = 1. Neither power fits
  // the 80-bit range alone, so the digit count and the exponent must be combined before scaling.
  EXPECT_EQ(static_cast<double>(ParseFloatOrZero(manyZeros.c_str())), 1.0);

  // So many integer digits that their integer overflows the 80-bit range.
  std::string manyDigits = "1" + std::string(6000, '0') + "e-6000";
  // The digits alone stand for 10^6000, beyond the 80-bit maximum of about 10^4932. The tolerance
  // leaves room for rounding during the scaling.
  EXPECT_NEAR(static_cast<double>(ParseFloatOrZero(manyDigits.c_str())), 1.0, 1e-12);
}

TEST(TrimTextTest, RemovesBytesUpToCode32AtBothEnds) {
  // Zero bytes are trimmed at the ends but kept inside, as "a\0b" shows. The bytes A0 and C4 lie
  // above 32 and must stay; compared as signed characters they would be negative and be trimmed.
  const struct {
    Text text;
    Text expected;
  } cases[] = {
      {"  a b \r\n", "a b"},
      {" \t\r\n\x01 ", ""},
      {"", ""},
      {"\xC4\xE0 ", "\xC4\xE0"},
      {" \xA0x\xA0 ", "\xA0x\xA0"},
      {Text("\0a\0b\0", 5), Text("a\0b", 3)},
      {"x", "x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(TrimText(c.text)), Str(c.expected)) << '"' << Str(c.text) << '"';
}

TEST(ReplaceAllTest, ReplacesEveryOccurrenceLeftToRight) {
  // Inserted text is not searched again, so a replacement that contains the marker cannot loop.
  // Matches do not overlap: in "aaa" the first two letters become "b" and the third stays. An
  // empty marker leaves the text as it is.
  const struct {
    const char* text;
    const char* marker;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"a%k%b%k%", "%k%", "X", "aXbX"},
      {"a%k%b%k%", "%k%", "[%k%]", "a[%k%]b[%k%]"},
      {"a%k%b", "%q%", "X", "a%k%b"},
      {"a%k%b", "", "X", "a%k%b"},
      {"%k%%k%", "%k%", "", ""},
      {"aaa", "aa", "b", "ba"},
      {"%K%", "%k%", "X", "%K%"},
      {"", "%k%", "X", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(ReplaceAll(c.text, c.marker, c.replacement)), c.expected)
        << c.text << " / " << c.marker << " / " << c.replacement;
}

TEST(ExtractBetweenTest, TakesTextBetweenFirstOpenAndNextClose) {
  // An empty result means either that a marker is missing or empty, or that nothing stands between
  // the two. The close marker is matched without regard to letter case. In the last row the three
  // bytes "]", zero, "x" meet "]", zero, "y"; they differ only behind the zero and so count as
  // equal.
  const struct {
    Text text;
    Text open;
    Text close;
    const char* expected;
  } cases[] = {
      {"x[1]y", "[", "]", "1"},
      {"[1]", "", "]", ""},
      {"", "[", "]", ""},
      {"[1]", "[", "", ""},
      {"x[", "[", "]", ""},
      {"[1", "[", "]", ""},
      // Near the end the slice is shorter than the close marker and so
      // never equal to it.
      {"<a>1</a", "<a>", "</a>", ""},
      {"<a>1</", "<a>", "</a>", ""},
      {"<a>1</A>", "<a>", "</a>", "1"},
      {"<a>1</a>", "<a>", "</A>", "1"},
      {"<z>1</Z>", "<z>", "</z>", "1"},
      // Only letters fold: "[" and "{" differ by the same bit as "A", "a".
      {"(1{", "(", "[", ""},
      {"(1@", "(", "`", ""},
      // Only the first open marker is tried.
      {"[1[2]", "[", "]", "1[2"},
      {"[1 [2]", "[", "}", ""},
      // The slice is compared as a zero-terminated text.
      {Text("[1]\0x", 5), "[", Text("]\0y", 3), "1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(ExtractBetween(c.text, c.open, c.close)), c.expected)
        << '"' << Str(c.text) << "\" \"" << Str(c.open) << "\" \"" << Str(c.close) << '"';
}

TEST(GetTagValueTest, ReadsFirstElementOfExactStartTag) {
  // The start tag must match exactly, case included, and without attributes. That is why "tarif"
  // is not confused with "tarif_days", which comes before it. Only the end tag may differ in case,
  // and the value stops at the first one.
  const struct {
    const char* text;
    const char* key;
    const char* expected;
  } cases[] = {
      {"<a>1</a>", "a", "1"},
      {"<a>1</A>", "a", "1"},
      {"<A>1</A>", "a", ""},
      {"<a>1", "a", ""},
      {"x<a>", "a", ""},
      {"<a></a>2</a>", "a", ""},
      {"<a>1</a><a>2</a>", "a", "1"},
      {"<ab>1</ab><a>2</a>", "a", "2"},
      {"<a> 5 </a>", "a", " 5 "},
      {"<a x=\"1\">1</a>", "a", ""},
      {"<a/>", "a", ""},
      {"<r><tarif_days>30</tarif_days><tarif>T</tarif></r>", "tarif", "T"},
      {"<code>0</CODE>", "code", "0"},
      {"<msg>\xC4\xE0</msg>", "msg", "\xC4\xE0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(GetTagValue(c.text, c.key)), c.expected) << c.text << " / " << c.key;
  // GetTagValue keeps the blanks, and the trailing one makes " 5 " invalid as a number. A value
  // padded like this counts as 0 unless it is trimmed first.
  EXPECT_EQ(ParseIntOrZero(GetTagValue("<a> 5 </a>", "a")), 0);
}

}  // namespace

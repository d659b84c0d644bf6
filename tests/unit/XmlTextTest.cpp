// XML element text: the escape of values sent, the decoding of values read
// from the card service, and the round trip of the two.
#include <gtest/gtest.h>

#include <string>

#include "text/XmlText.h"

namespace {

// Checks DecodeXmlText against a table of references, then sends values through EscapeXmlText and
// back to show that the pair loses nothing. Results are code page 1251 bytes, and Str compares
// them by length. Decoding is lenient: what is not a complete, valid reference stays in the text
// unchanged.
std::string Str(const Text& text) { return std::string(text.CStr(), text.Length()); }

struct DecodeCase {
  const char* name;
  std::string xml;
  std::string text;  // in code page 1251
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Decimal 1071 and hexadecimal 42F are the same letter, byte DF in code page 1251. A valid
// character that the code page lacks becomes "?", while a reference to no valid character (zero, a
// surrogate, a number above 10FFFF) stays as written. Names and the "x" are case-sensitive.
const DecodeCase DecodeCases[] = {
    {"plain", "Plan 100", "Plan 100"},
    {"fivePredefined", "&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
    {"inText", "\xD1\xE5\xEC\xFC\xFF &amp; \xE4\xF0\xF3\xE7\xFC\xFF",
     "\xD1\xE5\xEC\xFC\xFF & \xE4\xF0\xF3\xE7\xFC\xFF"},
    {"decimalReference", "&#1071;", "\xDF"},
    {"hexReference", "&#x42F;&#x42f;", "\xDF\xDF"},
    {"leadingZeros", "&#0049;2.5", "12.5"},
    {"asciiReference", "&#38;amp;", "&amp;"},  // decoded once, not twice
    {"escapedEntity", "&amp;amp;", "&amp;"},
    {"notInTheCodePage", "&#x4E2D;", "?"},
    // Two UTF-16 units, each of which code page 1251 lacks, as Windows does.
    {"beyondTheBasicPlane", "&#x1F600;", "??"},
    {"unterminated", "a &amp b", "a &amp b"},
    {"unknownName", "&nbsp;&AMP;", "&nbsp;&AMP;"},
    {"noDigits", "&#;&#x;", "&#;&#x;"},
    {"notDigits", "&#12a;&#xG1;", "&#12a;&#xG1;"},
    {"upperCaseX", "&#X42F;", "&#X42F;"},
    {"zero", "&#0;", "&#0;"},
    {"surrogate", "&#xD800;", "&#xD800;"},
    {"beyondUnicode", "&#x110000;&#99999999999;", "&#x110000;&#99999999999;"},
    {"loneAmpersands", "a & b &", "a & b &"},
    {"ampersandBeforeReference", "&&amp;", "&&"},
};

class DecodeXml : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeXml, GivesTheTextThatTheServerMeant) {
  const Text decoded = DecodeXmlText(Text(GetParam().xml.data(), GetParam().xml.size()));
  EXPECT_EQ(Str(decoded), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, DecodeXml, ::testing::ValuesIn(DecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XmlText, AValueMakesTheRoundTripUnchanged) {
  // Values that already look escaped are the risky ones: "&#1071;" must come back as these seven
  // characters and not as one letter.
  for (const char* value :
       {"10.20.34.1&amp;<1>", "a&b<c>d ef", "&#1071;", "line\r\nend\r", "plain", ""}) {
    const Text escaped = EscapeXmlText(value);
    EXPECT_EQ(Str(DecodeXmlText(escaped)), value) << Str(escaped);
  }
  EXPECT_EQ(Str(EscapeXmlText("a&b<c>&amp;")), "a&amp;b&lt;c&gt;&amp;amp;");
  // An XML parser turns a literal CR LF into a lone LF. Sent as a reference, the CR survives, and
  // the LF needs no escape.
  EXPECT_EQ(Str(EscapeXmlText("a\r\nb")), "a&#13;\nb");
}

}  // namespace

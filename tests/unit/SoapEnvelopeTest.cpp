// BuildSoapRequest: the envelope byte for byte, the argument lines, the
// escaping of values and the conversion to UTF-8.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/FakeText.h"
#include "text/SoapEnvelope.h"

namespace {

// Compares what BuildSoapRequest returns with an envelope put together here by separate means.
// kTemplate holds the literal text, Expected fills its three markers, and Lines cuts a result at
// CR LF so that single lines can be checked by index. Values go in as code page 1251 bytes and
// come back as UTF-8, so the expected texts spell the UTF-8 bytes out. Str copies by length and
// not up to a zero byte, so stray bytes behind a zero would show as a difference.
std::string Str(const Text& text) { return std::string(text.CStr(), text.Length()); }

// The six spaces before %args% belong to the template, so the first argument line is indented from
// here, while each further line must bring its own CR LF and six spaces. No line break follows the
// last tag.
const std::string kTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">\r\n"
    "  <soap12:Body>\r\n"
    "    <%func% xmlns=\"%xmlns%\">\r\n"
    "      %args%\r\n"
    "    </%func%>\r\n"
    "  </soap12:Body>\r\n"
    "</soap12:Envelope>";

// The search goes on behind the inserted value, so a value that holds its own marker is not
// replaced again. The marker must not be empty: find would succeed at every position and the loop
// would not end.
std::string Replaced(std::string text, const std::string& marker, const std::string& value) {
  for (size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + value.size()))
    text.replace(at, marker.size(), value);
  return text;
}

// The arguments go in last. Filled in earlier, an argument such as "%arg%%func%%xmlns%" would have
// its markers replaced here, and the expected text would be wrong.
std::string Expected(const std::string& operation, const std::string& ns,
                     const std::string& arguments) {
  return Replaced(Replaced(Replaced(kTemplate, "%func%", operation), "%xmlns%", ns), "%args%",
                  arguments);
}

// A text with n line breaks gives n + 1 entries, because the rest behind the last CR LF is added
// even when it is empty. A lone LF does not split.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  lines.push_back(text.substr(start));
  return lines;
}

TEST(SoapEnvelopeTest, TemplateIs325CharactersAndLine5HoldsSixSpacesWithoutArguments) {
  // Pins the template itself, so that a slip in the literal above is noticed before other results
  // are measured against it.
  ASSERT_EQ(kTemplate.size(), 325u);
  std::string body = Str(BuildSoapRequest("Logoff", "urn:x", {}, {}));
  EXPECT_EQ(body, Expected("Logoff", "urn:x", ""));
  std::vector<std::string> lines = Lines(body);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3], "    <Logoff xmlns=\"urn:x\">");
  EXPECT_EQ(lines[4], "      ");
  EXPECT_EQ(lines[5], "    </Logoff>");
}

TEST(SoapEnvelopeTest, WorkedExampleHas389CharactersAnd391Utf8Bytes) {
  Text body = BuildSoapRequest("GetStatus", "VORN-CARDS-USER-SERVICE", {"itemId", "comment"},
                               {"42", "\xC4\xE0"});
  std::string utf8 = Str(body);
  EXPECT_EQ(utf8, Expected("GetStatus", "VORN-CARDS-USER-SERVICE",
                           "<itemId>42</itemId>\r\n"
                           "      <comment>\xD0\x94\xD0\xB0</comment>"));
  EXPECT_EQ(utf8.size(), 391u);
  // Back in code page 1251 each character is one byte. The two Cyrillic letters take two bytes
  // each in UTF-8, hence 391 - 2 = 389.
  EXPECT_EQ(fake::Cp1251FromUtf8(utf8.c_str()).size(), 389u);
  EXPECT_EQ(utf8.compare(0, 5, "<?xml"), 0) << "no byte-order mark";

  const std::vector<std::string> lines = Lines(utf8);
  // Nine lines: the template's eight, with the single %args% line turned into two. The envelope
  // tag holds no marker and is therefore taken from the template as it stands.
  const std::vector<std::string> expected = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      Lines(kTemplate)[1],
      "  <soap12:Body>",
      "    <GetStatus xmlns=\"VORN-CARDS-USER-SERVICE\">",
      "      <itemId>42</itemId>",
      "      <comment>\xD0\x94\xD0\xB0</comment>",
      "    </GetStatus>",
      "  </soap12:Body>",
      "</soap12:Envelope>",
  };
  EXPECT_EQ(lines, expected);
}

TEST(SoapEnvelopeTest, SingleArgumentStandsAloneOnLine5) {
  std::string body = Str(BuildSoapRequest("GetRealmIdByCard", "ns", {"CardName"}, {"1234567890"}));
  std::vector<std::string> lines = Lines(body);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], "      <CardName>1234567890</CardName>");
  EXPECT_EQ(lines[5], "    </GetRealmIdByCard>");
}

// Values are escaped for XML text and otherwise kept byte for byte, also
// at the edges of the argument list; markers in them stay literal.
TEST(SoapEnvelopeTest, ValuesAreEscapedAndKeptOtherwise) {
  const struct {
    const char* value;
    const char* elementText;  // UTF-8
  } cases[] = {
      {"a&b", "a&amp;b"},
      {"a&b<c>", "a&amp;b&lt;c&gt;"},
      {"&lt;", "&amp;lt;"},
      {"%key%", "%key%"},
      {"%args%", "%args%"},
      {"%arg%%func%%xmlns%", "%arg%%func%%xmlns%"},
      {" x ", " x "},
      {"\"'", "\"'"},
      {"", ""},
      {"\xC4\xE0", "\xD0\x94\xD0\xB0"},
      {"\x96", "\xE2\x80\x93"},
  };
  for (const auto& c : cases) {
    // The same value stands first and last, so that both ends of the argument list see it next to
    // the envelope's own text.
    std::string body = Str(BuildSoapRequest("Op", "ns", {"first", "last"}, {c.value, c.value}));
    std::string expected = Expected("Op", "ns",
                                    std::string("<first>") + c.elementText + "</first>\r\n" +
                                        "      <last>" + c.elementText + "</last>");
    EXPECT_EQ(body, expected) << c.value;
  }
}

// Every "&" starts an entity and every "<" a tag of the envelope, so the
// body stays well-formed whatever the values hold.
TEST(SoapEnvelopeTest, BodyStaysWellFormedWithMarkupInValues) {
  std::string body = Str(BuildSoapRequest("LoginByRealmID2", "ns", {"login", "password"},
                                          {"a&b<c>", "</password><x>&"}));
  size_t tags = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '&') {
      // Compares at the position of the ampersand, so a bare one fails even if an entity follows
      // later. Left unescaped, the two values would also add three "<" to the tag count.
      EXPECT_TRUE(body.compare(i, 5, "&amp;") == 0 || body.compare(i, 4, "&lt;") == 0 ||
                  body.compare(i, 4, "&gt;") == 0)
          << body.substr(i, 10);
    }
    if (body[i] == '<') ++tags;
  }
  // The seven tags of the envelope and two for each argument element.
  EXPECT_EQ(tags, 7u + 4u);
  EXPECT_NE(body.find("<password>&lt;/password&gt;&lt;x&gt;&amp;</password>"), std::string::npos);
}

TEST(SoapEnvelopeTest, ArgumentsKeepTheirOrderAndIndentation) {
  std::string body = Str(BuildSoapRequest("LoginByRealmID2", "ns",
                                          {"realmID", "login", "password", "userIP"},
                                          {"3", "u", "p", "127.0.0.1"}));
  EXPECT_EQ(body, Expected("LoginByRealmID2", "ns",
                           "<realmID>3</realmID>\r\n"
                           "      <login>u</login>\r\n"
                           "      <password>p</password>\r\n"
                           "      <userIP>127.0.0.1</userIP>"));
}

}  // namespace

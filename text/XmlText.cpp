// Escaping and decoding the element text of XML.
#include "text/XmlText.h"

#include <string.h>

#include "platform/platform.h"
#include "text/StringHelpers.h"

namespace {

struct PredefinedEntity {
  const char* reference;  // after the "&"
  char character;
};

const PredefinedEntity PredefinedEntities[] = {
    {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''},
};

constexpr uint32_t LastCodePoint = 0x10FFFF;

bool StartsAt(const Text& text, size_t at, const char* bytes) {
  const size_t length = strlen(bytes);
  return at <= text.Length() && text.Length() - at >= length &&
         memcmp(text.CStr() + at, bytes, length) == 0;
}

int DigitValue(char c, uint32_t base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsXmlCharacter(uint32_t codePoint) {
  return codePoint != 0 && codePoint <= LastCodePoint &&
         !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
}

// The character reference that starts at `at` ("&#" or "&#x", digits,
// ";"): its code point and the position after it; false when there is none.
bool ReadCharacterReference(const Text& text, size_t at, uint32_t& codePoint, size_t& end) {
  if (!StartsAt(text, at, "&#")) return false;
  size_t i = at + 2;
  const uint32_t base = StartsAt(text, i, "x") ? 16 : 10;
  if (base == 16) ++i;
  const size_t firstDigit = i;
  uint32_t value = 0;
  for (int digit; i < text.Length() && (digit = DigitValue(text[i], base)) >= 0; ++i)
    if (value <= LastCodePoint) value = value * base + static_cast<uint32_t>(digit);
  if (i == firstDigit || !StartsAt(text, i, ";") || !IsXmlCharacter(value)) return false;
  codePoint = value;
  end = i + 1;
  return true;
}

// The character in the ANSI code page, through UTF-16.
bool AppendAnsi(Text& out, uint32_t codePoint) {
  char16_t wide[2];
  int units = 1;
  if (codePoint < 0x10000) {
    wide[0] = static_cast<char16_t>(codePoint);
  } else {
    codePoint -= 0x10000;
    wide[0] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
    wide[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    units = 2;
  }
  char bytes[8];
  const int count = platform::WideCharToMultiByte(platform::CP_ACP, 0, wide, units, bytes,
                                                  sizeof bytes, nullptr, nullptr);
  if (count <= 0) return false;
  out.Append(bytes, static_cast<size_t>(count));
  return true;
}

// Appends what the reference at `at` stands for and gives the position
// after it; false, with nothing appended, when no reference starts there.
bool AppendReference(Text& out, const Text& text, size_t at, size_t& end) {
  for (const PredefinedEntity& entity : PredefinedEntities)
    if (StartsAt(text, at + 1, entity.reference)) {
      out.Append(entity.character);
      end = at + 1 + strlen(entity.reference);
      return true;
    }
  uint32_t codePoint = 0;
  return ReadCharacterReference(text, at, codePoint, end) && AppendAnsi(out, codePoint);
}

}  // namespace

// "&" first, so that the entities written for the others are not escaped
// again. A CR goes as a reference: a parser reads a raw one as LF, and the
// value would not reach the server as sent.
Text EscapeXmlText(const Text& value) {
  Text escaped = ReplaceAll(value, "&", "&amp;");
  escaped = ReplaceAll(escaped, "<", "&lt;");
  escaped = ReplaceAll(escaped, ">", "&gt;");
  return ReplaceAll(escaped, "\r", "&#13;");
}

Text DecodeXmlText(const Text& text) {
  size_t ampersand = text.Find("&", 1);
  if (ampersand == Text::npos) return text;
  Text decoded;
  size_t copied = 0;
  while (ampersand != Text::npos) {
    decoded.Append(text.CStr() + copied, ampersand - copied);
    size_t end = ampersand + 1;
    if (!AppendReference(decoded, text, ampersand, end)) decoded.Append('&');
    copied = end;
    ampersand = text.Find("&", 1, copied);
  }
  decoded.Append(text.CStr() + copied, text.Length() - copied);
  if (text.Failed()) decoded.MarkFailed();
  return decoded;
}

// The module's reading rules for the fuzz oracles (fuzz/ReadingRules.h),
// written from the rules and the C library, not from the module's code.
#include "fuzz/ReadingRules.h"

#include <ctype.h>
#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <regex>
#include <string>

#include "platform/platform.h"

namespace rules {
namespace {

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The 16-bit characters of the body by the module's rules; false when a
// sequence is incomplete.
bool DecodeBody(const std::string& body, std::u16string* characters) {
  size_t at = 0;
  while (at < body.size()) {
    const unsigned char lead = static_cast<unsigned char>(body[at]);
    const size_t length = lead < 0x80 ? 1 : (lead & 0x20) ? 3 : 2;
    if (body.size() - at < length) return false;
    unsigned value = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : (lead & 0x0Fu);
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(body[at + k]);
      if (!IsContinuation(next)) return false;
      value = (value << 6) | (next & 0x3Fu);
    }
    characters->push_back(static_cast<char16_t>(value));
    at += length;
  }
  return true;
}

std::string InAnsiCodePage(const std::u16string& characters) {
  const int count = static_cast<int>(characters.size());
  const int size = platform::WideCharToMultiByte(platform::CP_ACP, 0, characters.data(), count,
                                                 nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  const int written = platform::WideCharToMultiByte(platform::CP_ACP, 0, characters.data(),
                                                    count, &text[0], size, nullptr, nullptr);
  return written > 0 ? text.substr(0, static_cast<size_t>(written)) : std::string();
}

// A code point as UTF-16 units.
std::u16string Utf16Of(unsigned long codePoint) {
  if (codePoint < 0x10000) return std::u16string(1, static_cast<char16_t>(codePoint));
  codePoint -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (codePoint >> 10)),
          static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF))};
}

// The character that a reference "&#...;" at the start of `rest` names, and
// its length; false when it is no such reference.
bool CharacterReference(const std::string& rest, std::string* character, size_t* length) {
  if (rest.compare(0, 2, "&#") != 0) return false;
  const bool hex = rest.size() > 2 && rest[2] == 'x';
  const size_t first = hex ? 3 : 2;
  const size_t semicolon = rest.find(';', first);
  if (semicolon == std::string::npos || semicolon == first) return false;
  unsigned long codePoint = 0;
  for (size_t i = first; i < semicolon; ++i) {
    const char c = rest[i];
    const bool digit = hex ? isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    if (!digit) return false;
    codePoint = codePoint * (hex ? 16 : 10) +
                static_cast<unsigned long>(isdigit(static_cast<unsigned char>(c))
                                               ? c - '0'
                                               : tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    if (codePoint > 0x10FFFF) return false;
  }
  if (codePoint == 0 || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
  *character = InAnsiCodePage(Utf16Of(codePoint));
  *length = semicolon + 1;
  return !character->empty();
}

size_t FindIgnoringCase(const std::string& text, const std::string& needle, size_t from) {
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && tolower(static_cast<unsigned char>(text[i + k])) ==
                                    tolower(static_cast<unsigned char>(needle[k])))
      ++k;
    if (k == needle.size()) return i;
  }
  return std::string::npos;
}

// Spaces and at most one sign; returns the index after them.
size_t SkipSpacesAndSign(const std::string& s, bool* negative) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  *negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  return i;
}

bool AllDigits(const std::string& s, size_t from, int base) {
  if (from >= s.size()) return false;
  for (size_t i = from; i < s.size(); ++i)
    if (base == 16 ? !isxdigit(static_cast<unsigned char>(s[i]))
                   : !isdigit(static_cast<unsigned char>(s[i])))
      return false;
  return true;
}

// The parts of a decimal number that bound the module's arithmetic error.
struct DecimalShape {
  size_t digits = 0;          // integer and fraction digits
  size_t fractionDigits = 0;
  long double exponent = 0;   // as written, up to 10^16
};

bool ReadDecimal(const std::string& s, DecimalShape* shape) {
  bool negative = false;
  size_t i = SkipSpacesAndSign(s, &negative);
  bool point = false;
  for (; i < s.size(); ++i) {
    if (isdigit(static_cast<unsigned char>(s[i]))) {
      ++shape->digits;
      if (point) ++shape->fractionDigits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (shape->digits == 0) return false;
  if (i == s.size()) return true;
  if (s[i] != 'e' && s[i] != 'E') return false;
  ++i;
  const bool exponentNegative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (!AllDigits(s, i, 10)) return false;
  // Beyond 10^15 the exponent only widens the allowed error further.
  for (; i < s.size(); ++i)
    if (shape->exponent < 1e15L) shape->exponent = shape->exponent * 10 + (s[i] - '0');
  if (exponentNegative) shape->exponent = -shape->exponent;
  return true;
}

// The largest relative error that the module's 80-bit arithmetic may
// reach, each rounding adding at most LDBL_EPSILON / 2: one rounding per
// accumulated digit; for the power of ten, built by repeated squaring,
// errors that double with each squaring from 10^32 on (the first power not
// exact in 64 bits), which comes to LDBL_EPSILON per 32 of the exponent;
// and a few for the multiplications that put it together and apply it.
long double ArithmeticError(const DecimalShape& shape) {
  const long double scale = fabsl(shape.exponent - static_cast<long double>(shape.fractionDigits));
  return (static_cast<long double>(shape.digits) / 2 + scale / 32 + 8) * LDBL_EPSILON;
}

}  // namespace

std::string ReplyText(const std::string& body) {
  std::u16string characters;
  if (body.empty() || !DecodeBody(body, &characters)) return std::string();
  return InAnsiCodePage(characters);
}

std::string TagValue(const std::string& text, const std::string& key) {
  const std::string open = "<" + key + ">";
  const size_t start = text.find(open);
  if (start == std::string::npos) return std::string();
  const size_t valueStart = start + open.size();
  const size_t end = FindIgnoringCase(text, "</" + key + ">", valueStart);
  if (end == std::string::npos) return std::string();
  return text.substr(valueStart, end - valueStart);
}

bool HoldsTag(const std::string& text, const std::string& key) {
  const std::string open = "<" + key + ">";
  const size_t start = text.find(open);
  return start != std::string::npos &&
         FindIgnoringCase(text, "</" + key + ">", start + open.size()) != std::string::npos;
}

int32_t Integer(const std::string& s) {
  bool negative = false;
  size_t i = SkipSpacesAndSign(s, &negative);
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16, i += 1;
  } else if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
    base = 16, i += 2;
  }
  if (!AllDigits(s, i, base)) return 0;
  errno = 0;
  const unsigned long long magnitude = strtoull(s.c_str() + i, nullptr, base);
  if (errno == ERANGE) return 0;
  const unsigned long long limit =
      base == 16 ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
  if (magnitude > limit) return 0;
  const uint32_t pattern = static_cast<uint32_t>(magnitude);
  return static_cast<int32_t>(negative ? 0u - pattern : pattern);
}

bool IsDecimalNumber(const std::string& text) {
  DecimalShape shape;
  return ReadDecimal(text, &shape);
}

bool IsAmount(double written, const std::string& value) {
  DecimalShape shape;
  if (!ReadDecimal(value, &shape)) return written == 0;
  // The number itself, rounded once to 80 bits (infinite beyond them).
  const long double number = strtold(value.c_str(), nullptr);
  const long double magnitude = fabsl(number);
  const long double error = ArithmeticError(shape);
  const long double largest = DBL_MAX;
  const bool close = fabsl(static_cast<long double>(written) - number) <=
                     (error + DBL_EPSILON) * magnitude + 2 * static_cast<long double>(DBL_TRUE_MIN);
  if (magnitude > largest * (1 + error)) return written == 0;
  if (magnitude < largest * (1 - error)) return close;
  return written == 0 || close;
}

std::string XmlText(const std::string& value) {
  static const struct {
    const char* name;
    char character;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string text;
  for (size_t at = 0; at < value.size();) {
    if (value[at] != '&') {
      text += value[at++];
      continue;
    }
    const std::string rest = value.substr(at);
    size_t length = 0;
    std::string character;
    for (const auto& entity : kEntities)
      if (rest.compare(0, strlen(entity.name), entity.name) == 0) {
        character = std::string(1, entity.character);
        length = strlen(entity.name);
        break;
      }
    if (length == 0 && !CharacterReference(rest, &character, &length)) {
      character = "&";
      length = 1;
    }
    text += character;
    at += length;
  }
  return text;
}

namespace {

const char kPrefix[] = "(?:[A-Za-z0-9_.-]*:)?";
const char kBlanks[] = "[ \\t\\r\\n]*";

// The first match of the pattern in the text at or after `from`; the
// position after it, or npos.
size_t After(const std::string& text, size_t from, const std::string& pattern, bool* selfClosing) {
  std::smatch match;
  const std::regex expression(pattern);
  if (!std::regex_search(text.begin() + static_cast<long>(from), text.end(), match, expression))
    return std::string::npos;
  const size_t end = from + static_cast<size_t>(match.position(0) + match.length(0));
  if (selfClosing) *selfClosing = match.length(0) >= 2 && text[end - 2] == '/';
  return end;
}

}  // namespace

bool IsWholeSoapAnswer(const std::string& text, const std::string& operation) {
  const std::string name = operation + "Response";
  bool selfClosing = false;
  size_t end = After(text, 0, std::string("<") + kPrefix + name + "(?=[ \\t\\r\\n/>])[^>]*>",
                     &selfClosing);
  if (end != std::string::npos && !selfClosing)
    end = After(text, end, std::string("</") + kPrefix + name + kBlanks + ">", nullptr);
  return end != std::string::npos &&
         After(text, end, std::string("</") + kPrefix + "Envelope" + kBlanks + ">", nullptr) !=
             std::string::npos;
}

}  // namespace rules

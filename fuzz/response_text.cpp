// Fuzz target: a response body as the server may send it, turned into text
// and read the way the two dialogues read their replies.
//
// Checked for every input, both on the text that ResponseToText makes of
// the bytes and on the bytes taken directly as an 8-bit text:
// - ResponseToText keeps ASCII bodies byte for byte, never grows a body,
//   gives an empty text for a body cut inside a sequence, and carries an
//   appended ASCII character and two-byte letter through to the end;
// - GetTagValue gives what follows the first exact start tag, up to the
//   first end tag in any case, for every element name the module reads;
// - ParseIntOrZero and ParseFloatOrZero, on those values and on the whole
//   text, agree with the C library on well-formed numbers, give exactly 0
//   for anything else, and never give NaN.
#include <ctype.h>
#include <errno.h>
#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "billing/F_Types.h"
#include "fuzz/FuzzCheck.h"
#include "http/HttpExchange.h"
#include "text/StringHelpers.h"

namespace {

// Every element name that the web form and the card service read.
const char* const kKeys[] = {
    "code", "msg", "money", "overdraft", "active", "minutes", "tarif",
    "tarif_days", "tarif_days_left", "GetRealmIdByCardResult", "sessionID",
    "userIP", "MONEY", "ACCOUNT_MONEY", "ACCOUNT_OVERDRAFT",
    "TARIF_PLAN_COMMENT", "TARIF_CHANGE_TIME", "REG_DATE", "TARIF_PLAN_NAME",
};

std::string Bytes(const Text& text) { return std::string(text.CStr(), text.Length()); }

Text TextOf(const std::string& bytes) { return Text(bytes.data(), bytes.size()); }

Text ResponseTextOf(const std::string& bytes) {
  TByteArr body;
  body.Append(bytes.data(), bytes.size());
  return ResponseToText(body);
}

void CheckResponseToText(const std::string& body) {
  const std::string text = Bytes(ResponseTextOf(body));
  FUZZ_CHECK(text.size() <= body.size(), "the text is longer than the body");
  bool ascii = true;
  for (unsigned char c : body) ascii = ascii && c < 0x80;
  if (ascii) FUZZ_CHECK(text == body, "an ASCII body changed on its way to text");

  // A body that ends inside a two-byte sequence is no text at all.
  FUZZ_CHECK(ResponseTextOf(body + "\xD0").IsEmpty(), "a cut-off sequence gave text");
  // What stands after a readable body comes through: one ASCII character
  // as itself, a two-byte Cyrillic letter as its byte of code page 1251.
  if (!text.empty()) {
    const std::string longer = Bytes(ResponseTextOf(body + "x\xD0\x94"));
    FUZZ_CHECK(longer == text + "x\xC4", "an appended character got lost or changed");
  }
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

void CheckTagValue(const std::string& text, const std::string& key, const std::string& value) {
  const std::string open = "<" + key + ">";
  const size_t start = text.find(open);
  if (start == std::string::npos) {
    FUZZ_CHECK(value.empty(), "a value without its start tag");
    return;
  }
  const size_t valueStart = start + open.size();
  const size_t end = FindIgnoringCase(text, "</" + key + ">", valueStart);
  if (end == std::string::npos) {
    FUZZ_CHECK(value.empty(), "a value without its end tag");
    return;
  }
  FUZZ_CHECK(value == text.substr(valueStart, end - valueStart),
             "not the text between the first start tag and the first end tag after it");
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

// The 32-bit integer that the text writes in decimal or after "$", "x" or
// "0x" in hexadecimal, or 0 when it writes none.
int32_t ExpectedInt(const std::string& s) {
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

// Whether the text is one decimal number: spaces, a sign, digits with at
// most one ".", an optional exponent with at least one digit.
bool IsDecimalNumber(const std::string& s) {
  bool negative = false;
  size_t i = SkipSpacesAndSign(s, &negative);
  size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (isdigit(static_cast<unsigned char>(s[i]))) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    return AllDigits(s, i, 10);
  }
  return i == s.size();
}

void CheckNumbers(const std::string& s) {
  FUZZ_CHECK(ParseIntOrZero(TextOf(s)) == ExpectedInt(s), "integer read wrongly");

  const long double value = ParseFloatOrZero(TextOf(s));
  FUZZ_CHECK(!isnan(value) && !isnan(static_cast<double>(value)), "a number read as NaN");
  if (!IsDecimalNumber(s)) {
    FUZZ_CHECK(value == 0, "something that is no number read as non-zero");
    return;
  }
  const long double expected = strtold(s.c_str(), nullptr);
  if (isinf(expected) || isinf(value)) {
    // Only at the end of the 80-bit range may the two differ in reaching it.
    FUZZ_CHECK(signbit(value) == signbit(expected) &&
                   fabsl(value) >= LDBL_MAX / 2 && fabsl(expected) >= LDBL_MAX / 2,
               "overflow read wrongly");
  } else if (fabsl(expected) < LDBL_MIN) {
    FUZZ_CHECK(fabsl(value) <= 2 * LDBL_MIN, "a vanishing number read as a real one");
  } else {
    FUZZ_CHECK(fabsl(value - expected) <= 1e-12L * fabsl(expected), "decimal read wrongly");
  }
}

void CheckReadingOf(const Text& text) {
  const std::string bytes = Bytes(text);
  CheckNumbers(bytes);
  for (const char* key : kKeys) {
    const std::string value = Bytes(GetTagValue(text, key));
    CheckTagValue(bytes, key, value);
    CheckNumbers(value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  CheckResponseToText(body);
  CheckReadingOf(ResponseTextOf(body));
  CheckReadingOf(TextOf(body));
  return 0;
}

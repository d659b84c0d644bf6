// Fuzz target: a response body as the server may send it, turned into text
// and read the way the two dialogues read their replies.
//
// Checked for every input against the reading rules of fuzz/ReadingRules.h
// (stated without the module's code), both on the text that ResponseToText
// makes of the bytes and on the bytes taken directly as an 8-bit text:
// - ResponseToText gives the text of the module's decoding rules; besides,
//   it keeps ASCII bodies byte for byte, never grows a body, gives an empty
//   text for a body cut inside a sequence, and carries an appended ASCII
//   character and two-byte letter through to the end;
// - GetTagValue gives what follows the first exact start tag, up to the
//   first end tag in any case, for every element name the module reads;
// - ParseIntOrZero and ParseFloatOrZero, on those values and on the whole
//   text, agree with the C library on well-formed numbers, give exactly 0
//   for anything else, and never give NaN;
// - the amount read from each element is that number, and 0 beyond the
//   range of a double;
// - read as XML text (the card service's replies; on the decoded text),
//   each element's value has its entities and character references
//   decoded, and its amount is that of the decoded text.
#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "billing/ReplyValues.h"
#include "billing/F_Types.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ReadingRules.h"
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
  FUZZ_CHECK(text == rules::ReplyText(body), "the text is not that of the decoding rules");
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

void CheckNumbers(const std::string& s) {
  FUZZ_CHECK(ParseIntOrZero(TextOf(s)) == rules::Integer(s), "integer read wrongly");

  const long double value = ParseFloatOrZero(TextOf(s));
  FUZZ_CHECK(!isnan(value) && !isnan(static_cast<double>(value)), "a number read as NaN");
  if (!rules::IsDecimalNumber(s)) {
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

// The value of an element as the card service's replies are read, as XML
// text: the text with entities and character references decoded, and the
// amount read from that.
void CheckXmlTextValue(const Text& text, const char* key, const std::string& value) {
  const std::string decoded = rules::XmlText(value);
  ReplyValues values(text, ReplyValues::Form::XmlText);
  FUZZ_CHECK(Bytes(values.TextOf(key)) == decoded, "an XML text value decoded wrongly");
  FUZZ_CHECK(rules::IsAmount(values.AmountOf(key), decoded), "an XML text amount read wrongly");
  FUZZ_CHECK(!values.Failed(), "a value marked as lacking bytes");
}

// `asXmlText`: also as the card service's values are read (for the text
// that the module makes of a body; the raw bytes test the lookup alone).
void CheckReadingOf(const Text& text, bool asXmlText) {
  const std::string bytes = Bytes(text);
  CheckNumbers(bytes);
  for (const char* key : kKeys) {
    const std::string value = Bytes(GetTagValue(text, key));
    FUZZ_CHECK(value == rules::TagValue(bytes, key),
               "not the text between the first start tag and the first end tag after it");
    CheckNumbers(value);
    FUZZ_CHECK(rules::IsAmount(ReplyValues(text, ReplyValues::Form::Plain).AmountOf(key), value),
               "an amount read wrongly");
    if (asXmlText) CheckXmlTextValue(text, key, value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  CheckResponseToText(body);
  CheckReadingOf(ResponseTextOf(body), true);
  CheckReadingOf(TextOf(body), false);
  return 0;
}

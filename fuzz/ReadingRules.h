// The module's rules for reading a reply, stated on their own for the fuzz
// oracles: how a body becomes text, how an element's value is found, and
// how integers and amounts are read. Nothing here calls the module; only
// the platform's own conversions (the fake's code page 1251) are used.
#pragma once

#include <stdint.h>

#include <string>

namespace rules {

// The text that the module makes of a response body: the bytes decoded by
// its UTF-8 rules (a byte below 0x80 alone; any other leads three bytes when
// its bit 0x20 is set, two otherwise, each followed by continuation bytes
// 0x80 to 0xBF), then converted by the platform to the ANSI code page. A
// sequence that lacks a continuation byte or is cut by the end of the body
// makes the whole text empty, and so does an empty body.
std::string ReplyText(const std::string& body);

// What the reply holds for the element: the bytes after the first "<key>"
// (exact case) up to the first "</key>" after it (any ASCII case); empty
// when either tag is missing.
std::string TagValue(const std::string& text, const std::string& key);
// Whether the reply holds the element at all: both of those tags.
bool HoldsTag(const std::string& text, const std::string& key);

// The value of a card-service element as XML text: "&amp;", "&lt;",
// "&gt;", "&quot;" and "&apos;", and each "&#N;" or "&#xH;" that names a
// character XML can hold (not 0, not a surrogate, at most U+10FFFF), stand
// for that character, which the platform converts to the ANSI code page;
// any other "&" is itself.
std::string XmlText(const std::string& value);

// The whole text as a 32-bit integer: spaces (code 32 only), at most one
// sign, then decimal digits (at most 2147483647, or 2147483648 after "-")
// or hexadecimal digits after "$", "x" or "0x" (at most FFFFFFFF, taken as
// a two's complement pattern); anything else is 0.
int32_t Integer(const std::string& text);

// Whether the text is one decimal number: spaces (code 32 only), at most one
// sign, digits with at most one ".", an optional exponent ("e" or "E", at
// most one sign, at least one digit), nothing after it; at least one digit
// before the exponent (a lone "." or an exponent alone reads as 0 anyway).
bool IsDecimalNumber(const std::string& text);

// Whether `written` is the amount that the module reads from an element's
// value: the decimal number, 0 for anything else, and 0 for a number beyond
// the range of a double. The module works the number out in 80-bit
// arithmetic (digits accumulated, then scaled by a power of ten), so the
// comparison allows that arithmetic's error, which grows with the count of
// digits and the power of ten; only within that error of the largest
// double may the amount be either 0 or the number.
bool IsAmount(double written, const std::string& value);

// Whether a card-service reply text is a whole SOAP answer to the
// operation: a start tag "<", any prefix and ":", the operation's name and
// "Response", then a blank, "/" or ">" and the rest of the tag up to its
// first ">"; unless that tag ends in "/>", its end tag "</", any prefix,
// the same name, blanks and ">"; after it the end tag of an Envelope,
// written the same way. Blanks are space, tab, CR and LF; prefixes are
// letters, digits, "_", "-" and ".".
bool IsWholeSoapAnswer(const std::string& text, const std::string& operation);

}  // namespace rules

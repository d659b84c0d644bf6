// Small text, number and formatting routines shared by the whole module.
// None of them fails: what cannot be read becomes 0 or an empty text.
#pragma once

#include <stdint.h>

#include <initializer_list>

#include "platform/platform.h"
#include "text/Text.h"

// The string-table entry `number` (at most 1023 characters), or an empty
// text when there is none.
Text LoadModuleString(platform::ModuleInstance instance, int32_t number);

// Decimal digits of the value, "-" in front of a negative one.
Text IntToText(int32_t value);

// The whole text as a decimal or hexadecimal ("$", "x", "0x") 32-bit
// integer after leading spaces, or 0 when it is not one.
int32_t ParseIntOrZero(const Text& text);

// The whole text as a decimal number with "." as the point and an optional
// exponent, after leading spaces, or 0 when it is not one.
long double ParseFloatOrZero(const Text& text);

// Upper-case hexadecimal digits of the value taken as unsigned 32 bits,
// filled with "0" in front up to `width`.
Text IntToHexText(int32_t value, int32_t width);

// One argument of FormatText: an integer, a zero-terminated buffer that
// someone else owns, or a text (an empty text passes a null address).
struct FormatArg {
  FormatArg(int32_t value)  // NOLINT: arguments convert implicitly
      : slot(static_cast<platform::FormatSlot>(static_cast<uint32_t>(value))) {}
  FormatArg(const char* buffer)  // NOLINT
      : slot(reinterpret_cast<platform::FormatSlot>(buffer)) {}
  FormatArg(const Text& text)  // NOLINT
      : slot(text.IsEmpty() ? 0 : reinterpret_cast<platform::FormatSlot>(text.CStr())),
        failed(text.Failed()) {}
  platform::FormatSlot slot;
  bool failed = false;  // a text that lacks bytes for want of memory
};

// The format filled in by the platform formatter ("%s", "%d"), cut to its
// first 1023 characters. At most 16 arguments. The result is marked failed
// when the format or a text argument is.
Text FormatText(const Text& format, std::initializer_list<FormatArg> arguments);

// Every occurrence of the marker, left to right, replaced; an empty marker
// never matches, and a marker inside an inserted replacement stays.
Text ReplaceAll(const Text& text, const Text& marker, const Text& replacement);

// Without the bytes of code 32 or less at both ends.
Text TrimText(const Text& text);

// The `count` UTF-16 characters in the code page; empty when they cannot
// be converted (or `count` is not above 0), and marked failed when memory
// ran out.
Text TextFromWide(uint32_t codePage, const char16_t* wide, int count);

// What lies between the first `open` marker (exact case) and the first
// `close` marker after it (any case); empty when either is missing.
// `found`, when given, tells whether both were there.
Text ExtractBetween(const Text& text, const Text& open, const Text& close,
                    bool* found = nullptr);

// The value of the first element written exactly "<key>", up to the first
// "</key>" after it in any case; `found` as for ExtractBetween.
Text GetTagValue(const Text& text, const Text& key, bool* found = nullptr);

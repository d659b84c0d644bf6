// Lenient parsing of integers and decimal numbers: a text that is not
// exactly one number (after leading spaces) reads as 0.
#include <float.h>
#include <stdint.h>

#include "text/StringHelpers.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit, or -1.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Skips spaces (code 32 only) and at most one sign; `negative` tells which.
size_t SkipSpacesAndSign(const Text& text, bool* negative) {
  size_t i = 0;
  while (i < text.Length() && text[i] == ' ') ++i;
  *negative = false;
  if (i < text.Length() && (text[i] == '+' || text[i] == '-')) {
    *negative = text[i] == '-';
    ++i;
  }
  return i;
}

// Hexadecimal digits from `i` to the end as a 32-bit pattern; false when
// there are none, another character follows or the value passes FFFFFFFF.
bool ParseHexDigits(const Text& text, size_t i, uint32_t* pattern) {
  if (i >= text.Length()) return false;
  uint32_t value = 0;
  for (; i < text.Length(); ++i) {
    int digit = HexDigitValue(text[i]);
    if (digit < 0 || value > 0x0FFFFFFFu) return false;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  *pattern = value;
  return true;
}

// Decimal digits from `i` to the end; false when there are none, another
// character follows or the magnitude passes `limit`.
bool ParseDecimalDigits(const Text& text, size_t i, uint32_t limit,
                        uint32_t* magnitude) {
  if (i >= text.Length()) return false;
  uint32_t value = 0;
  for (; i < text.Length(); ++i) {
    if (!IsDigit(text[i])) return false;
    uint32_t digit = static_cast<uint32_t>(text[i] - '0');
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *magnitude = value;
  return true;
}

// 10 to the power `exponent` (0 to kMaxScaleStep) by repeated squaring.
long double PowerOfTen(int exponent) {
  long double result = 1.0L;
  long double square = 10.0L;
  while (exponent > 0) {
    if (exponent & 1) result *= square;
    exponent >>= 1;
    if (exponent > 0) square *= square;
  }
  return result;
}

// Scales by 10^exponent in steps whose powers stay finite, stopping once
// the value has overflowed or underflowed, so any exponent ends quickly.
long double ScaleByPowerOfTen(long double value, int64_t exponent) {
  const int kMaxScaleStep = 4000;  // 10^4000 is finite in 80-bit format
  while (exponent != 0 && value != 0.0L && value <= LDBL_MAX) {
    int64_t step = exponent > 0 ? exponent : -exponent;
    if (step > kMaxScaleStep) step = kMaxScaleStep;
    long double power = PowerOfTen(static_cast<int>(step));
    if (exponent > 0) {
      value *= power;
      exponent -= step;
    } else {
      value /= power;
      exponent += step;
    }
  }
  return value;
}

}  // namespace

int32_t ParseIntOrZero(const Text& text) {
  bool negative = false;
  size_t i = SkipSpacesAndSign(text, &negative);
  if (i >= text.Length()) return 0;

  size_t hexStart = 0;
  char c = text[i];
  if (c == '$' || c == 'x' || c == 'X') {
    hexStart = i + 1;
  } else if (c == '0' && i + 1 < text.Length() &&
             (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hexStart = i + 2;
  }

  uint32_t pattern = 0;
  if (hexStart != 0) {
    if (!ParseHexDigits(text, hexStart, &pattern)) return 0;
  } else {
    uint32_t limit = negative ? 2147483648u : 2147483647u;
    if (!ParseDecimalDigits(text, i, limit, &pattern)) return 0;
  }
  // Two's complement in unsigned arithmetic: "-$80000000" stays -2^31.
  if (negative) pattern = 0u - pattern;
  return static_cast<int32_t>(pattern);
}

long double ParseFloatOrZero(const Text& text) {
  // Exponents beyond this cannot change an 80-bit result.
  const int64_t kExponentLimit = 1000000000;

  bool negative = false;
  size_t i = SkipSpacesAndSign(text, &negative);
  if (i >= text.Length()) return 0.0L;

  // Integer and fraction digits as one integer. Should it overflow (some
  // 4933 digits), further digits only raise the power of ten instead.
  long double digits = 0.0L;
  int64_t scale = 0;
  bool inFraction = false;
  for (; i < text.Length(); ++i) {
    char c = text[i];
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (!IsDigit(c)) break;
    long double next = digits * 10.0L + static_cast<long double>(c - '0');
    if (next <= LDBL_MAX) {
      digits = next;
      if (inFraction) --scale;
    } else if (!inFraction) {
      ++scale;
    }
  }

  if (i < text.Length() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponentNegative = false;
    if (i < text.Length() && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    if (i >= text.Length()) return 0.0L;
    int64_t exponent = 0;
    for (; i < text.Length(); ++i) {
      if (!IsDigit(text[i])) return 0.0L;
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
    }
    scale += exponentNegative ? -exponent : exponent;
  }
  if (i != text.Length()) return 0.0L;

  long double value = ScaleByPowerOfTen(digits, scale);
  return negative ? -value : value;
}

// Decimal and hexadecimal output of 32-bit integers.
#include <stdint.h>

#include "text/StringHelpers.h"

Text IntToText(int32_t value) {
  // The magnitude as unsigned, so that -2147483648 needs no special case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                 : static_cast<uint32_t>(value);
  char digits[11];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  Text result;
  if (value < 0) result.Append('-');
  while (count > 0) result.Append(digits[--count]);
  return result;
}

Text IntToHexText(int32_t value, int32_t width) {
  static const char kHexDigits[] = "0123456789ABCDEF";
  static const char kZeros[] = "0000000000000000";
  const size_t kZerosLength = sizeof(kZeros) - 1;

  // The unsigned 32-bit pattern held in a double, where it is exact.
  double remaining = static_cast<double>(static_cast<uint32_t>(value));
  char digits[8];
  size_t count = 0;
  do {
    double quotient = static_cast<double>(static_cast<uint32_t>(remaining / 16.0));
    digits[count++] = kHexDigits[static_cast<int>(remaining - quotient * 16.0)];
    remaining = quotient;
  } while (remaining != 0.0);

  Text result;
  // Fill in whole runs of zeros, not one byte at a time.
  size_t fill = width > 0 && static_cast<size_t>(width) > count
                    ? static_cast<size_t>(width) - count
                    : 0;
  while (fill > 0) {
    size_t run = fill < kZerosLength ? fill : kZerosLength;
    result.Append(kZeros, run);
    fill -= run;
  }
  while (count > 0) result.Append(digits[--count]);
  return result;
}

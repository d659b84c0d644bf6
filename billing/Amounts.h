// Amounts read out of a reply.
#pragma once

#include "text/StringHelpers.h"
#include "text/Text.h"

// The element's value as a 64-bit amount: what cannot be read is 0, and so
// is a number beyond the range of a double, which a host could not show.
inline double AmountOf(const Text& reply, const char* key) {
  const long double value = ParseFloatOrZero(GetTagValue(reply, key));
  const long double limit = 1.7976931348623157e308L;
  return (value > limit || value < -limit) ? 0.0 : static_cast<double>(value);
}

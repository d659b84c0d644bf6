// Reading the values of one reply by element name.
#include "billing/ReplyValues.h"

#include <float.h>

#include "text/StringHelpers.h"
#include "text/XmlText.h"

// The element is cut out of the raw reply before decoding, so an encoded "<" in a value cannot
// pass for a tag. Both flags only ever turn true, so one check after several reads covers them
// all.
Text ReplyValues::TextOf(const char* key) {
  bool held = false;
  Text value = GetTagValue(reply_, key, &held);
  heldAny_ = heldAny_ || held;
  if (form_ == Form::XmlText) value = DecodeXmlText(value);
  if (value.Failed()) failed_ = true;
  return value;
}

double ReplyValues::AmountOf(const char* key) {
  const long double value = ParseFloatOrZero(TextOf(key));
  const long double limit = DBL_MAX;
  return (value > limit || value < -limit) ? 0.0 : static_cast<double>(value);
}

int32_t ReplyValues::NumberOf(const char* key) { return ParseIntOrZero(TextOf(key)); }

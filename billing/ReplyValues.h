// The values of one reply, read by element name with GetTagValue. The card
// service is a real XML peer: it writes "&" in a text as "&amp;", so its
// values have XML's entities and character references decoded. The web
// form's values stand as the reply holds them: nothing says it encodes.
#pragma once

#include <stdint.h>

#include "text/Text.h"

class ReplyValues {
 public:
  enum class Form { Plain, XmlText };

  ReplyValues(const Text& reply, Form form) : reply_(reply), form_(form) {}

  Text TextOf(const char* key);
  // What cannot be read is 0, and so is a number beyond the range of a
  // double, which a host could not show.
  double AmountOf(const char* key);
  int32_t NumberOf(const char* key);

  // Whether memory ran out while a value was read, so that it may lack
  // bytes: the query then fails rather than report it.
  bool Failed() const { return failed_; }
  // Whether the reply held any of the values read so far (its start and end
  // tags, an empty value included), rather than none to read as 0 or empty.
  bool HeldAny() const { return heldAny_; }

 private:
  const Text& reply_;
  Form form_;
  bool failed_ = false;
  bool heldAny_ = false;
};

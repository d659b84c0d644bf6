// Text: storage, appends, search and comparison.
#include "text/Text.h"

#include <stdlib.h>
#include <string.h>

// Keeps a byte string in one heap block that grows on demand and is zero-terminated again after
// each append. Copies and Substring go through Append, which gets its room from Reserve; when that
// fails, the old bytes stay and failed_ records the loss until Clear or an assignment resets it.
Text::Text(const char* zeroTerminated) {
  if (zeroTerminated) Append(zeroTerminated, strlen(zeroTerminated));
}

Text::Text(const char* bytes, size_t length) { Append(bytes, length); }

Text::Text(const Text& other) { Append(other); }

Text::Text(Text&& other) noexcept
    : data_(other.data_),
      length_(other.length_),
      capacity_(other.capacity_),
      failed_(other.failed_) {
  // Leaves the source without a block, so that its destructor frees null and not the memory taken
  // over.
  other.data_ = nullptr;
  other.length_ = 0;
  other.capacity_ = 0;
  other.failed_ = false;
}

Text& Text::operator=(const Text& other) {
  if (this != &other) {
    Clear();
    Append(other);
  }
  return *this;
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    free(data_);
    data_ = other.data_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    failed_ = other.failed_;
    other.data_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
    other.failed_ = false;
  }
  return *this;
}

Text::~Text() { free(data_); }

bool Text::Reserve(size_t capacity) {
  if (capacity <= capacity_) return true;
  // Doubling keeps repeated appends cheap: from 16, a request for 17 gives 32, but one for 40
  // gives 40.
  size_t grown = capacity_ * 2;
  if (grown < capacity) grown = capacity;
  if (grown < 16) grown = 16;
  char* bigger = static_cast<char*>(realloc(data_, grown));
  // A failed realloc leaves the old block valid, so data_ must not be overwritten before this
  // check.
  if (!bigger) return false;
  data_ = bigger;
  capacity_ = grown;
  return true;
}

void Text::Append(const char* bytes, size_t length) {
  if (length == 0) return;
  // The subtraction form keeps length_ + length + 1 from wrapping around.
  if (length > npos - length_ - 1 || !Reserve(length_ + length + 1)) {
    failed_ = true;
    return;
  }
  memmove(data_ + length_, bytes, length);
  length_ += length;
  data_[length_] = '\0';
}

void Text::Append(const char* zeroTerminated) {
  if (zeroTerminated) Append(zeroTerminated, strlen(zeroTerminated));
}

void Text::Clear() {
  length_ = 0;
  failed_ = false;
  if (data_) data_[0] = '\0';
}

Text Text::Substring(size_t position, size_t count) const {
  Text piece;
  if (failed_) piece.MarkFailed();
  if (position >= length_) return piece;
  size_t available = length_ - position;
  piece.Append(data_ + position, count < available ? count : available);
  return piece;
}

size_t Text::Find(const char* needle, size_t needleLength, size_t from) const {
  // Ruling out from > length_ first keeps length_ - from from wrapping.
  if (needleLength == 0 || from > length_ || needleLength > length_ - from)
    return npos;
  const size_t last = length_ - needleLength;
  for (size_t i = from; i <= last; ++i) {
    if (data_[i] == needle[0] && memcmp(data_ + i, needle, needleLength) == 0)
      return i;
  }
  return npos;
}

bool Text::operator==(const Text& other) const {
  return length_ == other.length_ && memcmp(CStr(), other.CStr(), length_) == 0;
}

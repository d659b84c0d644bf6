// TByteArr: a growable array of bytes that holds one response body exactly
// as received. ReadResponse fills it; ResponseToText turns it into text.
#pragma once

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

class TByteArr {
 public:
  TByteArr() = default;
  TByteArr(const TByteArr&) = delete;
  TByteArr& operator=(const TByteArr&) = delete;
  ~TByteArr() { free(data_); }

  size_t Length() const { return length_; }
  const unsigned char* Data() const { return data_; }
  void Clear() { length_ = 0; }

  // Grows the array by `count` bytes copied behind those already held;
  // false (array unchanged) when memory runs out.
  bool Append(const void* bytes, size_t count) {
    if (count == 0) return true;
    if (count > static_cast<size_t>(-1) - length_) return false;
    if (length_ + count > capacity_) {
      size_t grown = capacity_ * 2;
      if (grown < length_ + count) grown = length_ + count;
      unsigned char* bigger = static_cast<unsigned char*>(realloc(data_, grown));
      if (!bigger) return false;
      data_ = bigger;
      capacity_ = grown;
    }
    memcpy(data_ + length_, bytes, count);
    length_ += count;
    return true;
  }

 private:
  unsigned char* data_ = nullptr;
  size_t length_ = 0;
  size_t capacity_ = 0;
};

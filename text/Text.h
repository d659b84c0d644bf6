// Text: an 8-bit string of any length in the ANSI code page, always stored
// with a zero byte after its last character so that it can be handed to
// platform calls as a zero-terminated text. It may hold zero bytes of its
// own; Length() counts every byte.
//
// The module is built without exceptions: when memory runs out, an append
// is dropped, the text keeps what it had and is marked as failed. The mark
// travels on: copies, substrings, appends of a failed text and the string
// helpers' results carry it, so that a check can refuse a text that lacks
// bytes rather than send or report it.
#pragma once

#include <stddef.h>

class Text {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  Text() = default;
  Text(const char* zeroTerminated);  // NOLINT: texts convert implicitly
  Text(const char* bytes, size_t length);
  Text(const Text& other);
  Text(Text&& other) noexcept;
  Text& operator=(const Text& other);
  Text& operator=(Text&& other) noexcept;
  ~Text();

  size_t Length() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  // Whether memory ran out while this text, or a text it was made from,
  // was built.
  bool Failed() const { return failed_; }
  void MarkFailed() { failed_ = true; }
  const char* CStr() const { return data_ ? data_ : ""; }
  char operator[](size_t index) const { return data_[index]; }

  void Append(const char* bytes, size_t length);
  void Append(const char* zeroTerminated);
  void Append(const Text& other) {
    failed_ = failed_ || other.failed_;
    Append(other.CStr(), other.length_);
  }
  void Append(char c) { Append(&c, 1); }
  void Clear();  // empty and whole again

  // Bytes [position, position + count), cut at the end of the text.
  Text Substring(size_t position, size_t count = npos) const;
  // First occurrence of the bytes at or after `from`, or npos; an empty
  // needle never matches.
  size_t Find(const char* needle, size_t needleLength, size_t from = 0) const;
  size_t Find(const Text& needle, size_t from = 0) const {
    return Find(needle.CStr(), needle.Length(), from);
  }

  bool operator==(const Text& other) const;
  bool operator!=(const Text& other) const { return !(*this == other); }

 private:
  bool Reserve(size_t capacity);

  char* data_ = nullptr;
  size_t length_ = 0;
  size_t capacity_ = 0;  // bytes allocated, terminating zero included
  bool failed_ = false;
};

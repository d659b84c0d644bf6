// A host's output buffer, pre-filled with a sentinel byte so that a test
// sees exactly which bytes the module wrote.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

// Capacity that the module assumes when the host passes 0.
constexpr uint32_t kAssumedCapacity = 1024;

class SentinelBuffer {
 public:
  // Found in none of the module's texts, and not a zero.
  static constexpr char kSentinel = 0x7F;

  // A buffer of the given capacity (0: the assumed capacity) followed by
  // a tail of sentinel bytes past its end that must stay untouched too.
  explicit SentinelBuffer(uint32_t capacity = kAssumedCapacity);

  char* Data() { return bytes_.data(); }
  uint32_t Capacity() const { return capacity_; }

  // What a copy of `text` must leave: its first bytes, as many as the
  // capacity allows with one byte kept for the zero.
  std::string Cut(const std::string& text) const;

  // The buffer holds exactly Cut(text), one zero, and sentinels after it.
  ::testing::AssertionResult Holds(const std::string& text) const;
  // No byte was written.
  ::testing::AssertionResult Untouched() const;
  // The bytes before the first zero (all of them when there is none).
  std::string Text() const;

 private:
  ::testing::AssertionResult SentinelsFrom(size_t position) const;

  uint32_t capacity_;
  std::vector<char> bytes_;
};

#include "SentinelBuffer.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t kTail = 64;

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

SentinelBuffer::SentinelBuffer(uint32_t capacity)
    : capacity_(capacity),
      bytes_((capacity ? capacity : kAssumedCapacity) + kTail, kSentinel) {}

std::string SentinelBuffer::Cut(const std::string& text) const {
  size_t room = (capacity_ ? capacity_ : kAssumedCapacity) - 1;
  return text.substr(0, std::min(text.size(), room));
}

std::string SentinelBuffer::Text() const {
  auto zero = std::find(bytes_.begin(), bytes_.end(), '\0');
  return std::string(bytes_.begin(), zero);
}

::testing::AssertionResult SentinelBuffer::Holds(const std::string& text) const {
  std::string expected = Cut(text);
  std::string written(bytes_.data(), expected.size());
  if (written != expected) {
    return ::testing::AssertionFailure()
           << "capacity " << capacity_ << ": expected \"" << Printable(expected)
           << "\", buffer starts \"" << Printable(written) << "\"";
  }
  if (bytes_[expected.size()] != '\0') {
    return ::testing::AssertionFailure()
           << "capacity " << capacity_ << ": no zero after \""
           << Printable(expected) << "\", found \""
           << Printable(std::string(1, bytes_[expected.size()])) << "\"";
  }
  return SentinelsFrom(expected.size() + 1);
}

::testing::AssertionResult SentinelBuffer::Untouched() const {
  return SentinelsFrom(0);
}

::testing::AssertionResult SentinelBuffer::SentinelsFrom(size_t position) const {
  for (size_t i = position; i < bytes_.size(); ++i) {
    if (bytes_[i] != kSentinel) {
      return ::testing::AssertionFailure()
             << "capacity " << capacity_ << ": byte " << i << " was written (\""
             << Printable(std::string(1, bytes_[i])) << "\")";
    }
  }
  return ::testing::AssertionSuccess();
}

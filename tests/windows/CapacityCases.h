// The capacities that each output buffer is tried with, relative to the
// length of the text that the module copies into it.
#pragma once

#include <stdint.h>

#include <string>

enum class CapacityCase { One, Two, Middle, Exact, ExactPlusOne, Zero };

constexpr CapacityCase kCapacityCases[] = {
    CapacityCase::One,   CapacityCase::Two,          CapacityCase::Middle,
    CapacityCase::Exact, CapacityCase::ExactPlusOne, CapacityCase::Zero,
};

// The capacity argument for a text of `length` bytes: 1, 2, about half
// the length, the length (no room for the zero), one more, or 0 (none
// given, the module assumes its minimum).
inline uint32_t CapacityFor(CapacityCase c, size_t length) {
  switch (c) {
    case CapacityCase::One: return 1;
    case CapacityCase::Two: return 2;
    case CapacityCase::Middle: return static_cast<uint32_t>(length / 2 + 1);
    case CapacityCase::Exact: return static_cast<uint32_t>(length);
    case CapacityCase::ExactPlusOne: return static_cast<uint32_t>(length + 1);
    case CapacityCase::Zero: return 0;
  }
  return 0;
}

inline std::string CapacityName(CapacityCase c) {
  static const char* const kNames[] = {"One", "Two", "Middle", "Exact", "ExactPlusOne", "Zero"};
  return kNames[static_cast<int>(c)];
}

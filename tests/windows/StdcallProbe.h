// Calls a function with a given list of 32-bit arguments and measures how
// many bytes of arguments the callee removed from the stack on return.
#pragma once

#include <stdint.h>

#include <vector>

struct ProbeResult {
  uint32_t result;       // EAX on return
  uint32_t bytesPopped;  // ESP after the call minus ESP at the call
};

// Pushes `arguments` right to left, calls `function`, and then puts the
// stack pointer back where it was before the pushes, so that a callee that
// removes too many or too few bytes cannot upset the caller.
ProbeResult CallAndMeasureStack(const void* function,
                                const std::vector<uint32_t>& arguments);

// Copies a text into a buffer that the host supplies.
#pragma once

#include <stdint.h>

#include "text/Text.h"

// Capacity assumed when the host passes 0 for a buffer.
constexpr uint32_t MinimumHostBuffer = 1024;

// Writes the text up to its first zero byte, cut to capacity - 1 bytes, and
// one terminating zero; no byte after that zero is touched. A capacity of 0
// stands for MinimumHostBuffer. A null buffer receives nothing.
void CopyToHost(char* buffer, uint32_t capacity, const Text& text);

/*
 * Measures, clamps, copies, then terminates a text.
 */
#include "module/HostCopy.h"

#include <string.h>

void CopyToHost(char* buffer, uint32_t capacity, const Text& text) {
  if (!buffer) return;
  if (capacity == 0) capacity = MinimumHostBuffer;
  size_t length = strlen(text.CStr());  // a text may hold zero bytes
  // Capacity is nonzero here, so capacity - 1 cannot wrap.
  if (length > capacity - 1) length = capacity - 1;
  memcpy(buffer, text.CStr(), length);
  buffer[length] = '\0';
}

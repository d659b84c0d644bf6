// One number of the test process's /proc/self/status, for the Linux tests
// that measure the process (Footprint.cpp, AddressSpace.cpp and
// tests/linux/BackendTest.cpp).
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace proc {

// The number of the line `name`, such as "VmRSS" (KiB) or "Threads"; -1
// when there is none.
inline long StatusValue(const char* name) {
  FILE* status = fopen("/proc/self/status", "r");
  char line[256];
  long value = -1;
  const size_t length = strlen(name);
  while (status && fgets(line, sizeof line, status))
    if (strncmp(line, name, length) == 0 && line[length] == ':')
      value = strtol(line + length + 1, nullptr, 10);
  if (status) fclose(status);
  return value;
}

}  // namespace proc

// What the test process holds: kernel handles and private memory, to see
// that checks and reloads of the module leave nothing behind.
#pragma once

#include <stddef.h>

namespace footprint {

struct Footprint {
  unsigned long handles = 0;
  size_t privateBytes = 0;     // the process's private bytes now
  size_t peakWorkingSet = 0;   // the most memory it has held (Wine keeps no
                               // peak of the private bytes)
};

Footprint Measure();

// Fails the running test when `late` holds more than 16 handles or 4 MiB of
// private memory more than `early`, and prints both, named by `when`.
void ExpectSteady(const Footprint& early, const Footprint& late, const char* earlyWhen,
                  const char* lateWhen);

}  // namespace footprint

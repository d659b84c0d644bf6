// What the test process holds, to see that checks and reloads of the module
// leave nothing behind: kernel handles and private memory on Windows
// (windows/Footprint.cpp), descriptors, threads and resident memory on
// Linux (linux/Footprint.cpp).
#pragma once

#include <stddef.h>

#include <string>

namespace footprint {

struct Footprint {
  long handles = 0;   // kernel handles, or open descriptors
  long threads = -1;  // threads of the process; -1 where not counted
  size_t memory = 0;  // private bytes, or resident bytes
  size_t peak = 0;    // the most memory the process has held: its peak
                      // working set (Wine keeps no peak of the private
                      // bytes), or its peak resident set
};

Footprint Measure();

// Fails the running test when `late` holds more than the build allows over
// `early` (bounds in the port's file), and prints both, named by `when`.
void ExpectSteady(const Footprint& early, const Footprint& late, const char* earlyWhen,
                  const char* lateWhen);

// Whether the library loaded from `path` is still in the process.
bool LibraryLoaded(const std::string& path);

}  // namespace footprint

// Handle and memory counts of the test process.
#include "tests/e2e/Footprint.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <stdint.h>
#include <stdio.h>

namespace footprint {
namespace {

// Kernel handles counted by asking the handle table about every value,
// which works the same under Wine, whose handle-count query is a stub.
unsigned long CountHandles() {
  unsigned long count = 0;
  DWORD flags = 0;
  for (uintptr_t value = 4; value < 0x10000; value += 4)
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  return count;
}

}  // namespace

Footprint Measure() {
  Footprint f;
  f.handles = CountHandles();
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    f.privateBytes = counters.PagefileUsage;
    f.peakWorkingSet = counters.PeakWorkingSetSize;
  }
  return f;
}

void ExpectSteady(const Footprint& early, const Footprint& late, const char* earlyWhen,
                  const char* lateWhen) {
  ASSERT_GT(early.handles, 0u);
  ASSERT_GT(early.privateBytes, 0u);
  EXPECT_LE(late.handles, early.handles + 16u)
      << "handles " << early.handles << " -> " << late.handles;
  EXPECT_LE(late.privateBytes, early.privateBytes + 4u * 1024 * 1024)
      << "private bytes " << early.privateBytes << " -> " << late.privateBytes;
  printf("[ footprint ] after %s: %lu handles, %lu KiB; after %s: %lu handles, %lu KiB\n",
         earlyWhen, early.handles, (unsigned long)(early.privateBytes / 1024), lateWhen,
         late.handles, (unsigned long)(late.privateBytes / 1024));
}

}  // namespace footprint

// Handle and memory counts of the test process on Windows. A check or a
// reload may leave at most 16 handles and 4 MiB of private memory behind.
#include "tests/e2e/Footprint.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <stdint.h>
#include <stdio.h>

namespace footprint {
namespace {

// Kernel handles counted by asking the handle table about every value,
// which works the same under Wine, whose handle-count query is a stub.
long CountHandles() {
  long count = 0;
  DWORD flags = 0;
  for (uintptr_t value = 4; value < 0x10000; value += 4)
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  return count;
}

// The process's threads, from a snapshot of the system's.
long CountThreads() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  long count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}

}  // namespace

Footprint Measure() {
  Footprint f;
  f.handles = CountHandles();
  f.threads = CountThreads();
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    f.memory = counters.PagefileUsage;
    f.peak = counters.PeakWorkingSetSize;
  }
  return f;
}

void ExpectSteady(const Footprint& early, const Footprint& late, const char* earlyWhen,
                  const char* lateWhen) {
  ASSERT_GT(early.handles, 0);
  ASSERT_GT(early.memory, 0u);
  EXPECT_LE(late.handles, early.handles + 16)
      << "handles " << early.handles << " -> " << late.handles;
  EXPECT_LE(late.memory, early.memory + 4u * 1024 * 1024)
      << "private bytes " << early.memory << " -> " << late.memory;
  printf("[ footprint ] after %s: %ld handles, %ld threads, %lu KiB; "
         "after %s: %ld handles, %ld threads, %lu KiB\n",
         earlyWhen, early.handles, early.threads, (unsigned long)(early.memory / 1024), lateWhen,
         late.handles, late.threads, (unsigned long)(late.memory / 1024));
}

bool LibraryLoaded(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

}  // namespace footprint

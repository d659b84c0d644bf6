// Descriptor, thread and memory counts of the test process on Linux, from
// /proc/self. A check or a reload may leave no descriptor and no thread
// behind, and at most 2 MiB of resident memory. Under ASan the memory is
// not bounded: its quarantine holds freed memory back on purpose, and
// LeakSanitizer reports every byte left at the exit instead.
#include "tests/e2e/Footprint.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include "tests/e2e/Sanitizers.h"
#include "tests/e2e/linux/ProcStatus.h"

namespace footprint {
namespace {

constexpr bool kMemoryBounded = !e2e::kSanitized;

long OpenDescriptors() {
  long count = 0;
  DIR* folder = opendir("/proc/self/fd");
  while (folder && readdir(folder)) ++count;
  if (folder) closedir(folder);
  return count;
}

}  // namespace

Footprint Measure() {
  Footprint f;
  f.handles = OpenDescriptors();
  f.threads = proc::StatusValue("Threads");
  f.memory = size_t(proc::StatusValue("VmRSS")) * 1024;
  f.peak = size_t(proc::StatusValue("VmHWM")) * 1024;
  return f;
}

void ExpectSteady(const Footprint& early, const Footprint& late, const char* earlyWhen,
                  const char* lateWhen) {
  ASSERT_GT(early.handles, 0);
  ASSERT_GT(early.memory, 0u);
  EXPECT_EQ(late.handles, early.handles) << "descriptors";
  EXPECT_EQ(late.threads, early.threads) << "threads";
  if (kMemoryBounded) {
    EXPECT_LE(late.memory, early.memory + 2u * 1024 * 1024)
        << "resident bytes " << early.memory << " -> " << late.memory;
  }
  printf("[ footprint ] after %s: %ld descriptors, %ld threads, %lu KiB; "
         "after %s: %ld descriptors, %ld threads, %lu KiB%s\n",
         earlyWhen, early.handles, early.threads, (unsigned long)(early.memory / 1024), lateWhen,
         late.handles, late.threads, (unsigned long)(late.memory / 1024),
         kMemoryBounded ? "" : " (memory not bounded under a sanitizer)");
}

bool LibraryLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

}  // namespace footprint

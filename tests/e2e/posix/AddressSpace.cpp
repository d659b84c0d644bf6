// The address space on Linux: the soft RLIMIT_AS lowered to the process's
// present size (VmSize) and the headroom, so that mmap and brk fail beyond
// it. Not under a sanitizer, whose shadow memory reserves terabytes of
// address space up front.
#include "tests/e2e/AddressSpace.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include "tests/e2e/Sanitizers.h"

namespace e2e {
namespace {

// The process's mapped address space in bytes, from /proc/self/status.
unsigned long long MappedBytes() {
  FILE* status = fopen("/proc/self/status", "r");
  char line[256];
  unsigned long long kib = 0;
  while (status && fgets(line, sizeof line, status))
    if (strncmp(line, "VmSize:", 7) == 0) kib = strtoull(line + 7, nullptr, 10);
  if (status) fclose(status);
  return kib * 1024;
}

}  // namespace

AddressSpaceLimit::AddressSpaceLimit(unsigned long long headroom) {
  if (kSanitized) {
    unavailable_ = "a sanitizer's shadow memory cannot live under an address-space limit";
    return;
  }
  rlimit limit{};
  const unsigned long long mapped = MappedBytes();
  if (mapped == 0 || getrlimit(RLIMIT_AS, &limit) != 0) {
    unavailable_ = "the address space cannot be measured";
    return;
  }
  savedSoft_ = limit.rlim_cur;
  limit.rlim_cur = mapped + headroom;
  if (setrlimit(RLIMIT_AS, &limit) != 0) {
    unavailable_ = "RLIMIT_AS cannot be lowered";
    return;
  }
  lowered_ = true;
}

AddressSpaceLimit::~AddressSpaceLimit() {
  if (!lowered_) return;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = savedSoft_;
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace e2e

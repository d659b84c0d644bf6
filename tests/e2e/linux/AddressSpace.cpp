// The address space on Linux: the soft RLIMIT_AS lowered to the process's
// present size (VmSize) and the headroom, so that mmap and brk fail beyond
// it. Not under a sanitizer, whose shadow memory reserves terabytes of
// address space up front.
#include "tests/e2e/AddressSpace.h"

#include <sys/resource.h>

#include "tests/e2e/Sanitizers.h"
#include "tests/e2e/linux/ProcStatus.h"

namespace e2e {

AddressSpaceLimit::AddressSpaceLimit(unsigned long long headroom) {
  if (kSanitized) {
    unavailable_ = "a sanitizer's shadow memory cannot live under an address-space limit";
    return;
  }
  rlimit limit{};
  // The process's mapped address space, in KiB.
  const long mappedKiB = proc::StatusValue("VmSize");
  if (mappedKiB <= 0 || getrlimit(RLIMIT_AS, &limit) != 0) {
    unavailable_ = "the address space cannot be measured";
    return;
  }
  savedSoft_ = limit.rlim_cur;
  limit.rlim_cur = static_cast<unsigned long long>(mappedKiB) * 1024 + headroom;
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

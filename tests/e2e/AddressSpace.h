// How the memory-shortage case gets an address space small enough to use
// up: a 32-bit Windows process has one of its own (windows/AddressSpace.cpp);
// on Linux the process's limit of address space is lowered for the while
// (linux/AddressSpace.cpp).
#pragma once

#include <string>

namespace e2e {

// Limits the address space while the object lives, to what the process
// maps now and `headroom` bytes more, where the build needs a limit;
// gives the old limit back when it goes.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(unsigned long long headroom);
  ~AddressSpaceLimit();
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

  // Empty when the address space can be used up; otherwise why not.
  const std::string& Unavailable() const { return unavailable_; }

 private:
  std::string unavailable_;
  bool lowered_ = false;
  unsigned long long savedSoft_ = 0;
};

}  // namespace e2e

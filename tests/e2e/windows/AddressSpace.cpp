// The address space on Windows: a 32-bit process's own 2 to 4 GiB are
// limit enough, so nothing is lowered.
#include "tests/e2e/AddressSpace.h"

namespace e2e {

AddressSpaceLimit::AddressSpaceLimit(unsigned long long) {
  if (sizeof(void*) != 4) unavailable_ = "only a 32-bit host runs out of address space";
}

AddressSpaceLimit::~AddressSpaceLimit() {}

}  // namespace e2e

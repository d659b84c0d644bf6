// The local clock and automation dates.
#include "platform/platform.h"

#include <windows.h>
#include <oleauto.h>

namespace platform {

// Both functions below cast pointers between the two types, so a difference in size must stop the
// build.
static_assert(sizeof(SystemTime) == sizeof(SYSTEMTIME), "same layout");

void GetLocalTime(SystemTime* now) {
  ::GetLocalTime(reinterpret_cast<SYSTEMTIME*>(now));
}

bool SystemTimeToVariantTime(const SystemTime* time, double* variantTime) {
  // The API takes a non-const pointer, hence the copy.
  SYSTEMTIME copy = *reinterpret_cast<const SYSTEMTIME*>(time);
  return ::SystemTimeToVariantTime(&copy, variantTime) != 0;
}

}  // namespace platform

// The first checks in a process load and start the platform's internet and
// TLS code; the measurements that leave that cost out make these first.
#pragma once

#include <string>

#include "bench/BenchAccounts.h"
#include "bench/BenchModule.h"
#include "bench/Output.h"

namespace bench {

// Checks accounts 0 .. WarmUpChecks - 1 of the kind; false after a failure.
inline bool WarmUp(const std::string& kind) {
  for (long i = 0; i < WarmUpChecks; ++i) {
    const CheckOutcome check = RunCheck(AccountOf(kind, i));
    if (!check.ok) {
      Fail(("warm-up check failed: " + check.detail).c_str());
      return false;
    }
  }
  return true;
}

}  // namespace bench

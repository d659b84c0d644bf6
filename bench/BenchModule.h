// The module loaded through the host's loader seam (host/loader/ModuleExports.h)
// from where a host finds it by default: vorn.dll beside vorn-bench.exe, or
// libvorn.so.1 beside vorn-bench. One timed balance check compared with
// what the account must give.
#pragma once

#include <string>

#include "host/loader/ModuleExports.h"
#include "tests/e2e/LoadAccounts.h"

namespace bench {

struct Module {
  const loader::VornExports* exports = nullptr;  // null when it did not load
  double loadSeconds = 0;  // opening up to the first GetModuleInfo result
  std::string error;       // why it did not load
};

// Loads the module once per process and keeps it loaded.
const Module& LoadedModule();

struct CheckOutcome {
  bool ok = false;       // success, and the account's own values
  double seconds = 0;    // wall time of GetAccountState alone
  std::string detail;    // what was wrong, when not ok
};

CheckOutcome RunCheck(const load::Expected& account);

}  // namespace bench

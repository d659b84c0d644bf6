// vorn.dll loaded from the bench program's own folder, as a host loads it,
// and one timed balance check compared with what the account must give.
#pragma once

#include <windows.h>

#include <string>

#include "module/vorn_module.h"
#include "tests/e2e/LoadAccounts.h"

namespace bench {

struct Module {
  decltype(&::GetAccountState) GetAccountState = nullptr;
  decltype(&::GetModuleInfo) GetModuleInfo = nullptr;
  double loadSeconds = 0;  // LoadLibrary up to the first GetModuleInfo result
  HMODULE handle = nullptr;
};

// Loads vorn.dll once per process; the exports are null when it is missing.
const Module& LoadedModule();

struct CheckOutcome {
  bool ok = false;       // success, and the account's own values
  double seconds = 0;    // wall time of GetAccountState alone
  std::string detail;    // what was wrong, when not ok
};

CheckOutcome RunCheck(const load::Expected& account);

}  // namespace bench

// Loading the module through vorn_loader, and one check of an account.
#include "bench/BenchModule.h"

#include "bench/Timing.h"
#include "host/loader/CodePage.h"

namespace bench {
namespace {

// The time a host waits from opening the library to the module's first
// answer.
Module Load() {
  static loader::Module library;  // open for the rest of the process
  Module m;
  // The clock starts before the library is opened and is read again only after GetModuleInfo
  // succeeds, so a failed load leaves loadSeconds at 0.
  const double start = Now();
  if (!library.OpenDefault(&m.error)) return m;
  const loader::VornExports& exports = library.Exports();
  char name[256], guid[64], description[1024];
  if (!exports.GetModuleInfo(name, sizeof name, guid, sizeof guid, description,
                             sizeof description)) {
    m.error = "GetModuleInfo failed";
    return m;
  }
  m.loadSeconds = Now() - start;
  // Set last, so a non-null exports means the library opened and GetModuleInfo answered; callers
  // test this pointer alone.
  m.exports = &exports;
  return m;
}

}  // namespace

// The function-local static runs Load once even when several threads arrive together. A failed
// load is kept too, so later calls return the same error without a retry.
const Module& LoadedModule() {
  static const Module module = Load();
  return module;
}

CheckOutcome RunCheck(const load::Expected& account) {
  CheckOutcome outcome;
  const Module& m = LoadedModule();
  if (!m.exports) {
    outcome.detail = "the module did not load: " + m.error;
    return outcome;
  }
  double money = 0, overdraft = 0, active = 0, minutes = 0;
  int32_t days = 0, daysLeft = 0;
  char tariff[1024] = "", error[1024] = "";
  // LoadedModule has already returned here, so even the first check's time leaves out opening the
  // library.
  const double start = Now();
  const int32_t result = m.exports->GetAccountState(
      account.login.c_str(), account.password.c_str(), &money, &overdraft, &active, &minutes,
      tariff, sizeof tariff, &days, &daysLeft, error, sizeof error, 0);
  outcome.seconds = Now() - start;
  // The doubles are compared exactly, without a tolerance. The tariff is converted to UTF-8 first,
  // to match the form of the expected text.
  outcome.ok = result == VORN_TRUE && money == account.money &&
               overdraft == account.overdraft && days == account.days &&
               daysLeft == account.daysLeft && host::ModuleToUtf8(tariff) == account.tariff;
  if (!outcome.ok)
    outcome.detail = account.login + ": result " + std::to_string(result) + ", money " +
                     std::to_string(money) + ", error " + host::ModuleToUtf8(error);
  return outcome;
}

}  // namespace bench

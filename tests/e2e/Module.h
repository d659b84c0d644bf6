// The real vorn.dll, loaded from the test program's folder as a host
// loads it, and one balance check with every output pre-filled.
#pragma once

#include <stdint.h>

#include <string>

#include "module/vorn_module.h"

namespace module_under_test {

struct Exports {
  decltype(&::GetAccountState) GetAccountState = nullptr;
  decltype(&::GetModuleInfo) GetModuleInfo = nullptr;
};

// Loads the module once per process; fails the caller's test when absent.
const Exports& Module();

// The module loaded afresh from the test program's folder, as a host that
// reloads it does, and freed again when the object goes.
class FreshModule {
 public:
  FreshModule();
  ~FreshModule();
  FreshModule(const FreshModule&) = delete;
  FreshModule& operator=(const FreshModule&) = delete;
  bool Loaded() const { return exports_.GetAccountState != nullptr; }
  const Exports& exports() const { return exports_; }

 private:
  void* library_ = nullptr;
  Exports exports_;
};

constexpr char Sentinel = 0x5A;
constexpr double Untouched = -777.25;
constexpr int32_t UntouchedDays = -777;

// The outcome of one GetAccountState call, texts converted to UTF-8.
struct CheckResult {
  int32_t result = 12345;
  double money = Untouched, overdraft = Untouched, active = Untouched,
         minutes = Untouched;
  int32_t tariffDays = UntouchedDays, tariffDaysLeft = UntouchedDays;
  std::string tariff;      // as written, UTF-8; empty if untouched
  std::string error;       // as written, UTF-8; empty if untouched
  bool tariffWritten = false, errorWritten = false;
  bool boundsKept = true;  // nothing written past a zero within capacity
  double seconds = 0;      // wall time of the call

  bool ValuesUntouched() const {
    return money == Untouched && overdraft == Untouched && active == Untouched &&
           minutes == Untouched && tariffDays == UntouchedDays &&
           tariffDaysLeft == UntouchedDays && !tariffWritten;
  }
};

// login and password in UTF-8 (converted to the ANSI code page for the
// module); capacities of the tariff and error buffers.
CheckResult Check(const std::string& login, const std::string& password,
                  uint32_t tariffCapacity = 1024, uint32_t errorCapacity = 1024);
// The same check through the exports of a given load of the module.
CheckResult CheckWith(const Exports& module, const std::string& login,
                      const std::string& password, uint32_t tariffCapacity = 1024,
                      uint32_t errorCapacity = 1024);

std::string AnsiFromUtf8(const std::string& utf8);
std::string Utf8FromAnsi(const std::string& ansi);

// The connection-failure text with an unknown code: the part before "%d".
std::string ConnectionFailurePrefix();

}  // namespace module_under_test

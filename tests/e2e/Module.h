// The module under test, loaded through the hosts' loader seam (vorn_loader,
// host/loader/ModuleExports.h) as a host loads it, and one balance check with
// every output pre-filled. The module is the one named by $VORN_MODULE, or
// else the default one: vorn.dll beside the test program (Windows), or
// libvorn.so.1 beside it or where the system finds it (Linux).
#pragma once

#include <stdint.h>

#include <string>

#include "host/loader/ModuleExports.h"

namespace module_under_test {

using Exports = loader::VornExports;

// The module loaded once for the whole process and never freed, as most
// hosts keep it (and so that the sanitizers see its libraries to the end);
// fails the caller's test when it cannot be loaded.
const Exports& Module();

// The module loaded afresh, as a host that reloads it does, and freed again
// when the object goes.
class FreshModule {
 public:
  FreshModule();
  FreshModule(const FreshModule&) = delete;
  FreshModule& operator=(const FreshModule&) = delete;
  bool Loaded() const { return loaded_; }
  const Exports& exports() const { return module_.Exports(); }
  // The file it was loaded from.
  const std::string& Path() const { return module_.Path(); }

 private:
  loader::Module module_;
  bool loaded_ = false;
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
  std::string errorBytes;  // as written, in the module's code page
  bool tariffWritten = false, errorWritten = false;
  bool boundsKept = true;  // nothing written past a zero within capacity
  double seconds = 0;      // wall time of the call

  bool ValuesUntouched() const {
    return money == Untouched && overdraft == Untouched && active == Untouched &&
           minutes == Untouched && tariffDays == UntouchedDays &&
           tariffDaysLeft == UntouchedDays && !tariffWritten;
  }
};

// `utf8` in the module's code page, converted as the hosts convert
// (host/loader/CodePage.h); fails the caller's test when it has no form there.
std::string ModuleText(const std::string& utf8);

// login and password in UTF-8 (converted to the module's code page);
// capacities of the tariff and error buffers.
CheckResult Check(const std::string& login, const std::string& password,
                  uint32_t tariffCapacity = 1024, uint32_t errorCapacity = 1024);
// The same check through the exports of a given load of the module.
CheckResult CheckWith(const Exports& module, const std::string& login,
                      const std::string& password, uint32_t tariffCapacity = 1024,
                      uint32_t errorCapacity = 1024);

// The connection-failure text with an unknown code: the part before "%d".
std::string ConnectionFailurePrefix();

}  // namespace module_under_test

// The heap calls per check of the module and of WinINet (Windows only).
#include "bench/BenchAccounts.h"
#include "bench/BenchModule.h"
#include "bench/Commands.h"
#include "bench/windows/HeapCalls.h"
#include "bench/Output.h"
#include "bench/WarmUp.h"

namespace bench {

// Reports the average heap calls per check for two DLLs. GetModuleHandleA finds only DLLs that are
// already loaded, and a null handle counts as 0 imports, which ends the run before any measured
// check.
int RunHeap(const std::string& kind, int count) {
  if (!WarmUp(kind)) return 1;
  const int moduleImports = CountHeapCalls(GetModuleHandleA("vorn.dll"), ModuleSlot);
  const int internetImports = CountHeapCalls(GetModuleHandleA("wininet.dll"), InternetSlot);
  if (!moduleImports || !internetImports) return Fail("no heap imports to count");
  // The counters are never reset, so only their growth is used: 425 more calls over 10 checks
  // print as 42.5.
  const long moduleBefore = HeapCallsIn(ModuleSlot), internetBefore = HeapCallsIn(InternetSlot);
  int failures = 0;
  for (long i = WarmUpChecks; i < WarmUpChecks + count; ++i)
    if (!RunCheck(AccountOf(kind, i)).ok) ++failures;
  Emit("heap kind=%s checks=%d failures=%d module_per_check=%.1f wininet_per_check=%.1f",
       kind.c_str(), count, failures, double(HeapCallsIn(ModuleSlot) - moduleBefore) / count,
       double(HeapCallsIn(InternetSlot) - internetBefore) / count);
  return failures ? 1 : 0;
}

}  // namespace bench

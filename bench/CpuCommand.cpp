// The process CPU time of many checks one after another.
#include "bench/BenchAccounts.h"
#include "bench/BenchModule.h"
#include "bench/Commands.h"
#include "bench/Output.h"
#include "bench/WarmUp.h"
#include "bench/Timing.h"

namespace bench {

int RunCpu(const std::string& kind, int count) {
  if (!WarmUp(kind)) return 1;
  Emit("phase begin cpu-%s", kind.c_str());
  // The CPU snapshot is taken after the phase line is written and the closing one before the next,
  // so neither line's output is counted.
  const CpuTimes before = ProcessCpu();
  const double start = Now();
  int failures = 0;
  // Indexes carry on after the warm-up's: with WarmUpChecks 8 and count 100, accounts 8 to 107 are
  // checked. A failure is counted but does not stop the run.
  for (long i = WarmUpChecks; i < WarmUpChecks + count; ++i)
    if (!RunCheck(AccountOf(kind, i)).ok) ++failures;
  const double wall = Now() - start;
  const CpuTimes after = ProcessCpu();
  Emit("phase end cpu-%s", kind.c_str());
  Emit("cpu kind=%s checks=%d failures=%d user_s=%.3f system_s=%.3f wall_s=%.3f", kind.c_str(),
       count, failures, after.user - before.user, after.system - before.system, wall);
  return failures ? 1 : 0;
}

}  // namespace bench

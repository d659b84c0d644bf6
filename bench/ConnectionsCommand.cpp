// The connections and TLS handshakes of the first check in a process and of the next.
#include "bench/BenchAccounts.h"
#include "bench/BenchModule.h"
#include "bench/Commands.h"
#include "bench/Output.h"
#include "bench/SimPorts.h"

namespace bench {

int RunConnections(const std::string& kind) {
  const char* const rounds[2] = {"first", "later"};
  for (int round = 0; round < 2; ++round) {
    if (!ResetCounters()) return Fail("the simulator's control API is unreachable");
    const CheckOutcome check = RunCheck(AccountOf(kind, round));
    const sim::PortCounts counts = sim::TotalCounts(PortsOf(kind));
    Emit("connections kind=%s check=%s connections=%lld handshakes=%lld requests=%lld "
         "ms=%.3f ok=%d",
         kind.c_str(), rounds[round], counts.connections, counts.handshakes, counts.requests,
         check.seconds * 1e3, check.ok ? 1 : 0);
    if (!check.ok) return Fail(check.detail.c_str());
  }
  return 0;
}

}  // namespace bench

// The wall time of checks one after another, pooled or on new connections.
#include "bench/BenchAccounts.h"
#include "bench/BenchModule.h"
#include "bench/Commands.h"
#include "bench/Output.h"
#include "bench/SimPorts.h"

namespace bench {
namespace {

// One check with its connection count; the control calls around it fall
// outside the timed call.
bool TimedCheck(const std::string& kind, long i, const std::string& mode, const char* which) {
  if (mode == "fresh" && !CloseConnections(PortsOf(kind))) return false;
  if (!ResetCounters()) return false;
  const CheckOutcome check = RunCheck(AccountOf(kind, i));
  const sim::PortCounts counts = sim::TotalCounts(PortsOf(kind));
  Emit("latency kind=%s mode=%s check=%s ms=%.3f connections=%lld handshakes=%lld ok=%d",
       kind.c_str(), mode.c_str(), which, check.seconds * 1e3, counts.connections,
       counts.handshakes, check.ok ? 1 : 0);
  if (!check.ok) Fail(check.detail.c_str());
  return check.ok;
}

}  // namespace

int RunLatency(const std::string& kind, int count, const std::string& mode) {
  if (mode != "pooled" && mode != "fresh") return Fail("latency mode: pooled or fresh");
  // The first check in the process pays for loading and starting the
  // platform's internet and TLS code; it is reported on its own.
  if (!TimedCheck(kind, 0, mode, "first")) return 1;
  for (int i = 1; i <= count; ++i)
    if (!TimedCheck(kind, i, mode, "later")) return 1;
  return 0;
}

}  // namespace bench

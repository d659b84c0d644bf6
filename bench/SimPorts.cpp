#include "bench/SimPorts.h"

#include <string>

#include "tests/e2e/Simulator.h"

namespace bench {

bool ResetCounters() { return !sim::Post("/reset").is_null(); }

ConnectionCounts CountsOn(const std::vector<int>& ports) {
  const sim::Json stats = sim::Get("/stats?log=0");
  ConnectionCounts total;
  for (int port : ports) {
    const sim::PortCounts p = sim::Counts(stats, port);
    total.connections += p.connections;
    total.handshakes += p.handshakes;
    total.requests += p.requests;
  }
  return total;
}

// Stopping a port closes its open connections; it listens again at once.
bool CloseConnections(const std::vector<int>& ports) {
  bool ok = true;
  for (int port : ports) {
    const std::string p = std::to_string(port);
    ok = !sim::Post("/listen?port=" + p + "&on=0").is_null() && ok;
    ok = !sim::Post("/listen?port=" + p + "&on=1").is_null() && ok;
  }
  return ok;
}

}  // namespace bench

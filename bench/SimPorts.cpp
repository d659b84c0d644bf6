#include "bench/SimPorts.h"

#include <string>

#include "tests/e2e/SimControl.h"

namespace bench {

bool ResetCounters() { return !sim::Post("/reset").IsNull(); }

ConnectionCounts CountsOn(const std::vector<int>& ports) {
  const Json stats = sim::Get("/stats?log=0");
  ConnectionCounts total;
  for (int port : ports) {
    const Json& p = stats["ports"][std::to_string(port)];
    total.connections += p["connections"].Int();
    total.handshakes += p["tls_handshakes"].Int();
    total.requests += p["requests"].Int();
  }
  return total;
}

// Stopping a port closes its open connections; it listens again at once.
bool CloseConnections(const std::vector<int>& ports) {
  bool ok = true;
  for (int port : ports) {
    const std::string p = std::to_string(port);
    ok = !sim::Post("/listen?port=" + p + "&on=0").IsNull() && ok;
    ok = !sim::Post("/listen?port=" + p + "&on=1").IsNull() && ok;
  }
  return ok;
}

}  // namespace bench

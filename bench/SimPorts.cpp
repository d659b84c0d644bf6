// The bench's requests of the simulator, over bench/Control.h.
#include "bench/SimPorts.h"

#include <string>

namespace bench {

bool ResetCounters() { return ControlPost("/reset"); }

ConnectionCounts CountsOn(const std::vector<int>& ports) {
  ConnectionCounts total;
  for (const ConnectionCounts& p : ControlCounts(ports)) {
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
    ok = ControlPost("/listen?port=" + p + "&on=0") && ok;
    ok = ControlPost("/listen?port=" + p + "&on=1") && ok;
  }
  return ok;
}

}  // namespace bench

// The bench's requests of the simulator, over tests/e2e/Simulator.h.
#include "bench/SimPorts.h"

#include <string>

namespace bench {

bool ResetCounters() { return !sim::Post("/reset").is_null(); }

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

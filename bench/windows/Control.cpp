// The bench's control calls on Windows, through tests/e2e/SimControl.h.
#include "bench/Control.h"

#include "tests/e2e/SimControl.h"

namespace bench {

bool ControlPost(const std::string& path) { return !sim::Post(path).IsNull(); }

std::vector<ConnectionCounts> ControlCounts(const std::vector<int>& ports) {
  const Json stats = sim::Get("/stats?log=0");
  std::vector<ConnectionCounts> counts;
  for (int port : ports) {
    const Json& p = stats["ports"][std::to_string(port)];  // Null when absent
    counts.push_back({p["connections"].Int(), p["tls_handshakes"].Int(), p["requests"].Int()});
  }
  return counts;
}

}  // namespace bench

// The bench's control calls, through the end-to-end tests' control client
// (tests/e2e/Simulator.h).
#include "bench/Control.h"

#include "tests/e2e/Simulator.h"

namespace bench {

bool ControlPost(const std::string& path) { return !sim::Post(path).is_null(); }

// The result has one entry per requested port, in the same order, so callers can match them by
// index.
std::vector<ConnectionCounts> ControlCounts(const std::vector<int>& ports) {
  const sim::Json stats = sim::Get("/stats?log=0");
  std::vector<ConnectionCounts> counts;
  for (int port : ports) {
    ConnectionCounts c;
    // Both lookups guard against an absent answer or port; c then keeps its zeros and is still
    // pushed, which holds the order.
    if (stats.contains("ports") && stats["ports"].contains(std::to_string(port))) {
      const sim::PortCounts p = sim::Counts(stats, port);
      c = {p.connections, p.handshakes, p.requests};
    }
    counts.push_back(c);
  }
  return counts;
}

// Entries are keyed by login, so a repeated login keeps the last digest listed.
std::map<std::string, std::string> ControlWebDigests() {
  std::map<std::string, std::string> digests;
  const sim::Json accounts = sim::Get("/accounts");
  if (!accounts.contains("web")) return digests;
  for (const sim::Json& account : accounts["web"])
    digests[account.value("login", "")] = account.value("digest", "");
  return digests;
}

}  // namespace bench

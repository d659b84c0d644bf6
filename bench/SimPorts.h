// What the bench asks of the simulator's control API, over the end-to-end
// tests' client (tests/e2e/Simulator.h, whose sim::TotalCounts gives the
// connection and handshake counts): clean counters, and closing the sockets
// that the platform keeps alive, so that the next check has to open new ones.
#pragma once

#include <vector>

#include "tests/e2e/Simulator.h"

namespace bench {

// Zeroes the counters, keeping the switches (the reply delay among them,
// which bench/run.sh sets); false when the simulator is unreachable.
bool ResetCounters();
// Closes the server side of every open connection on the given ports.
bool CloseConnections(const std::vector<int>& ports);

}  // namespace bench

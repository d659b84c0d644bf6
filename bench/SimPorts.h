// What the bench asks of the simulator's control API: clean counters,
// connection and handshake counts, and closing the sockets that the
// platform keeps alive, so that the next check has to open new ones.
#pragma once

#include <vector>

#include "bench/Control.h"

namespace bench {

// Zeroes the counters, keeping the switches (the reply delay among them,
// which bench/run.sh sets); false when the simulator is unreachable.
bool ResetCounters();
// The counts since the last reset, summed over the given ports.
ConnectionCounts CountsOn(const std::vector<int>& ports);
// Closes the server side of every open connection on the given ports.
bool CloseConnections(const std::vector<int>& ports);

}  // namespace bench

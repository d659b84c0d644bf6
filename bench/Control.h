// The two calls that the bench makes of the simulator's control API, over
// the build's own client: the end-to-end tests' WinINet client on Windows
// (bench/windows/Control.cpp), the Linux tests' libcurl one natively
// (bench/posix/Control.cpp).
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ConnectionCounts {
  long long connections = 0, handshakes = 0, requests = 0;
};

// POST of a control path such as "/reset"; false when unanswered.
bool ControlPost(const std::string& path);

// The counts since the last reset of each given port, from one GET of
// /stats?log=0; zeros for a port that the answer does not name.
std::vector<ConnectionCounts> ControlCounts(const std::vector<int>& ports);

}  // namespace bench

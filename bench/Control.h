// The two calls that the bench makes of the simulator's control API, over
// the end-to-end tests' client (bench/Control.cpp): WinINet on Windows,
// libcurl natively (tests/e2e/windows/ and tests/e2e/posix/SimControl.cpp).
#pragma once

#include <map>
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

// The password digest of every web-form account, by login, from GET
// /accounts; empty when unanswered.
std::map<std::string, std::string> ControlWebDigests();

}  // namespace bench

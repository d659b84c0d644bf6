// The simulator's control API on 127.0.0.1:8099, reached with WinINet.
#pragma once

#include <string>

#include "tests/e2e/Json.h"

namespace sim {

// GET or POST of a control path such as "/stats?log=0"; the answer as JSON
// (Null when the simulator could not be reached).
Json Get(const std::string& path);
Json Post(const std::string& path);

}  // namespace sim

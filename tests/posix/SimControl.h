// The simulator's control API ($VORN_SIM_CONTROL) for the native tests,
// reached with libcurl and read with nlohmann/json.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace sim {

using Json = nlohmann::json;

// GET or POST of a control path such as "/stats?log=0"; null when the
// simulator could not be reached.
Json Get(const std::string& path);
Json Post(const std::string& path);

// Counters, log and switches back to their defaults; false when
// unreachable.
bool Reset();

// The simulator's counts of one port since the last reset.
struct PortCounts {
  long long connections = 0, handshakes = 0, requests = 0;
};
PortCounts Counts(const Json& stats, int port);

// The request log since the last reset.
Json Requests();

// Points a host name at an address of loopback ("none": unresolvable).
bool PointHost(const std::string& name, const std::string& address);

}  // namespace sim

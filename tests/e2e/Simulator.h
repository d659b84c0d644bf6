// What the tests need from the simulator, read with nlohmann/json: a clean
// state before each test, its counters, its request log and the accounts it
// serves.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim {

using Json = nlohmann::json;

// GET or POST of a control path such as "/stats?log=0"; the answer as JSON,
// or null when the simulator could not be reached or did not answer JSON.
Json Get(const std::string& path);
Json Post(const std::string& path);

// Counters and switches back to their defaults; false when unreachable.
bool Reset();

// Points a host name at an address of loopback ("none": unresolvable).
bool PointHost(const std::string& name, const std::string& address);

struct PortCounts {
  long long connections = 0, handshakes = 0, requests = 0;
};
// The counts of one port since the last reset, from a reading of /stats.
PortCounts Counts(const Json& stats, int port);
PortCounts Counts(int port);
// The counts of several ports added up, from one reading of the counters.
PortCounts TotalCounts(const std::vector<int>& ports);

// The request log since the last reset.
Json Requests();
// Sign-offs and card sessions since the last reset.
Json Logoffs();
Json Sessions();

// The reply element `key` of a web-form account, or of a card account's
// card information, as the simulator sends it (UTF-8).
std::string WebValue(const std::string& login, const std::string& key);
std::string CardValue(const std::string& card, const std::string& key);
// A message of the simulator's data file ("wrong_password", ...).
std::string Message(const std::string& name);

}  // namespace sim

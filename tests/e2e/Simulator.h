// What the tests need from the simulator: a clean state before each test,
// its counters, its request log and the accounts it serves.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/e2e/Json.h"

namespace sim {

// Counters and switches back to their defaults; false when unreachable.
bool Reset();

struct PortCounts {
  long long connections = 0, handshakes = 0, requests = 0;
};
PortCounts Counts(int port);
// The counts of several ports added up, from one reading of the counters.
PortCounts TotalCounts(std::initializer_list<int> ports);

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

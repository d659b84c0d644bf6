// The JSON Lines of check-all: one object an account.
#include <cmath>

#include "host/check/CheckResults.h"

namespace host {

// Whole milliseconds: 1.23456 becomes 1235 / 1000 = 1.235. The Prometheus duration goes through it
// too, so both outputs agree.
double RoundedSeconds(double seconds) {
  return std::round(seconds * 1000) / 1000;
}

std::string ResultJsonLines(const std::vector<CheckResult>& results) {
  std::string lines;
  for (const CheckResult& r : results) {
    Json object = {{"login", r.login}};
    const Json state = AccountStateJson(r.state);
    // Copied one by one into the ordered object, so that login stays its first member.
    for (auto member = state.begin(); member != state.end(); ++member)
      object[member.key()] = member.value();
    object["seconds"] = RoundedSeconds(r.seconds);
    lines += JsonLine(object);
  }
  return lines;
}

}  // namespace host

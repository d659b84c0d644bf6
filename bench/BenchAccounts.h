// The simulator's load accounts by kind of check: "web" (the billing web
// form), "realm0" to "realm3" (cards of that realm), "card" (cards of the
// four realms in turn) and "mixed" (web form and cards taking turns).
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/LoadAccounts.h"

namespace bench {

bool IsKind(const std::string& kind);

// The i-th account of a kind; i runs on without limit and wraps round the
// simulator's thousand accounts of each service.
load::Expected AccountOf(const std::string& kind, long i);

// The simulator ports that checks of a kind talk to.
std::vector<int> PortsOf(const std::string& kind);

// Enough accounts for the first checks of a kind to meet every service,
// realm and host that later ones meet.
constexpr long WarmUpChecks = 8;

}  // namespace bench

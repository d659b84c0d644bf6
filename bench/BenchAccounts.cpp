// The load accounts, ports and realms of each kind of check.
#include "bench/BenchAccounts.h"

namespace bench {
namespace {

constexpr int AccountsPerService = 1000;

// Realm r of card n is n % 4, and 1000 is a multiple of 4, so card
// (4 i + r) mod 1000 is always of realm r.
int RealmOf(const std::string& kind) {
  if (kind.size() == 6 && kind.compare(0, 5, "realm") == 0 && kind[5] >= '0' && kind[5] <= '3')
    return kind[5] - '0';
  return -1;
}

}  // namespace

bool IsKind(const std::string& kind) {
  return kind == "web" || kind == "card" || kind == "mixed" || RealmOf(kind) >= 0;
}

load::Expected AccountOf(const std::string& kind, long i) {
  if (kind == "web") return load::WebAccount(int(i % AccountsPerService));
  if (kind == "card") return load::CardAccount(int(i % AccountsPerService));
  if (kind == "mixed")
    return (i % 2) ? load::CardAccount(int(i / 2 % AccountsPerService))
                   : load::WebAccount(int(i / 2 % AccountsPerService));
  return load::CardAccount(int((4 * i + RealmOf(kind)) % AccountsPerService));
}

std::vector<int> PortsOf(const std::string& kind) {
  if (kind == "web") return {80};
  if (kind == "realm3") return {9001, 9002};
  if (kind == "mixed") return {80, 9001, 9002};
  if (kind == "card") return {9001, 9002};
  return {9001};
}

}  // namespace bench

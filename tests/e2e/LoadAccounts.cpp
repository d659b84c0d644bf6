// The values of the simulator's load accounts, from the rules of
// simulator/README.md ("Load accounts").
#include "tests/e2e/LoadAccounts.h"

#include <stdio.h>

namespace load {
namespace {

std::string Number4(int n) {
  char text[8];
  snprintf(text, sizeof text, "%04d", n);
  return text;
}

}  // namespace

Expected WebAccount(int n) {
  Expected e;
  e.login = "load" + Number4(n);
  e.password = "pw" + Number4(n);
  e.money = n + (n % 100) / 100.0;
  e.overdraft = (n % 7) * 100;
  e.active = n % 2;
  e.minutes = (n % 60) + 0.5;
  e.tariff = u8"\u0422\u0430\u0440\u0438\u0444 " + Number4(n);
  e.days = 30;
  e.daysLeft = n % 31;
  e.card = false;
  return e;
}

Expected CardAccount(int n) {
  Expected e;
  e.login = std::to_string(7000000000LL + n);
  e.password = "pw" + Number4(n);
  const int realm = n % 4;
  e.money = n + (realm == 1 ? 0.25 : 0.75);
  e.overdraft = (n % 10) * 50;
  e.active = 0;
  e.minutes = 0;
  e.tariff = (realm == 3 ? "Phone " : "Plan ") + Number4(n);
  // Realm 2: registered (n % 30 + 1) days ago, tariff changes in
  // (n % 20 + 1) days and one hour.
  e.days = realm == 2 ? (n % 30 + 1) + (n % 20 + 1) : -1;
  e.daysLeft = realm == 2 ? (n % 20 + 1) : -1;
  e.card = true;
  return e;
}

Expected MixedAccount(int i) { return (i % 2) ? CardAccount(i % 1000) : WebAccount(i % 1000); }

}  // namespace load

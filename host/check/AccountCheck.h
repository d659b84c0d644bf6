// One balance check through GetAccountState, and its result in the members
// of `check --json`: what check and check-all share.
#pragma once

#include <cstdint>
#include <string>

#include "host/loader/ModuleExports.h"
#include "host/output/Output.h"
#include "host/terminal/Secret.h"

namespace host {

// What the module answered; the texts are UTF-8, with every occurrence of
// the password shown as asterisks.
struct AccountState {
  bool ok = false;
  double money = 0, overdraft = 0, active = 0, minutes = 0;
  std::string tariff;
  int32_t tariffDays = -1, tariffDaysLeft = -1;
  std::string error;  // when not ok
};

// Calls GetAccountState with the login and password in the module's code
// page. Safe to call from several threads at once, as the module is.
AccountState CheckAccount(const loader::VornExports& exports,
                          const std::string& login, const Secret& password);

// The members of `check --json`: ok, then money, overdraft, active,
// minutes, tariff, tariffDays and tariffDaysLeft, or error.
Json AccountStateJson(const AccountState& state);

}  // namespace host

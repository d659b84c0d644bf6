// One balance check through GetAccountState, and its JSON members.
#include "host/AccountCheck.h"

#include "host/ModuleBuffer.h"

namespace host {

AccountState CheckAccount(const loader::VornExports& exports,
                          const std::string& login,
                          const std::string& password) {
  AccountState state;
  Buffer tariff, errorText;
  state.ok = exports.GetAccountState(
                 login.c_str(), password.c_str(), &state.money,
                 &state.overdraft, &state.active, &state.minutes,
                 tariff.data(), kCapacity, &state.tariffDays,
                 &state.tariffDaysLeft, errorText.data(), kCapacity, 0) !=
             VORN_FALSE;
  if (state.ok) {
    state.tariff = tariff.Utf8();
  } else {
    state.error = errorText.Utf8();
  }
  return state;
}

Json AccountStateJson(const AccountState& s) {
  if (!s.ok) return Json{{"ok", false}, {"error", s.error}};
  return Json{{"ok", true},
              {"money", JsonNumber(s.money)},
              {"overdraft", JsonNumber(s.overdraft)},
              {"active", JsonNumber(s.active)},
              {"minutes", JsonNumber(s.minutes)},
              {"tariff", s.tariff},
              {"tariffDays", s.tariffDays},
              {"tariffDaysLeft", s.tariffDaysLeft}};
}

}  // namespace host

// One balance check through GetAccountState, and its JSON members.
#include "host/AccountCheck.h"

#include "host/ModuleBuffer.h"
#include "host/Password.h"

namespace host {
namespace {

// A text that the module wrote, as UTF-8. A server's text might quote the
// password: it is hidden in the module's own bytes, before the conversion.
std::string Shown(Buffer& text, const std::string& password) {
  return ModuleToUtf8(HidePassword(text.Text(), password).c_str());
}

}  // namespace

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
    state.tariff = Shown(tariff, password);
  } else {
    state.error = Shown(errorText, password);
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

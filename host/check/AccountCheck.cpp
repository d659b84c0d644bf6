// One balance check through GetAccountState, and its JSON members.
#include "host/check/AccountCheck.h"

#include "host/loader/ModuleBuffer.h"
#include "host/terminal/Password.h"
#include "module/resources/texts.h"

namespace host {
namespace {

// True when `utf8` is the module's own connection-failure text with its
// code ("... %d."), which holds nothing from a server.
bool IsConnectionFailure(const std::string& utf8) {
  const std::string format = VORN_TEXT_4;
  const size_t mark = format.find("%d");
  const std::string head = format.substr(0, mark), tail = format.substr(mark + 2);
  if (utf8.size() <= head.size() + tail.size() ||
      utf8.compare(0, head.size(), head) != 0 ||
      utf8.compare(utf8.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  std::string code = utf8.substr(head.size(), utf8.size() - head.size() - tail.size());
  if (code[0] == '-') code.erase(0, 1);
  return !code.empty() && code.size() <= 10 &&
         code.find_first_not_of("0123456789") == std::string::npos;
}

// A text that the module wrote, as UTF-8. A server's text might quote the
// password: it is hidden in the module's own bytes, before the conversion.
// The module's own connection-failure text stays as it is, so that a
// password of digits cannot garble its code.
std::string Shown(Buffer& text, const Secret& password) {
  const std::string utf8 = text.Utf8();
  if (IsConnectionFailure(utf8)) return utf8;
  return ModuleToUtf8(HidePassword(text.Text(), password.view()).c_str());
}

}  // namespace

AccountState CheckAccount(const loader::VornExports& exports,
                          const std::string& login,
                          const Secret& password) {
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

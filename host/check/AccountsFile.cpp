// Reading the accounts file of check-all into accounts and problems.
#include "host/check/AccountsFile.h"

#include <map>

#include "host/cli/Commands.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"

namespace host {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool Blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool ReadLogin(const std::string& login, Account* account, std::string* problem) {
  account->login = login;
  return ToModuleText(kAccountLogin, account->login, &account->moduleLogin, problem);
}

// The account of one line that is not blank or a comment; false, with
// *problem set, when it cannot be checked.
bool ReadAccount(const Secret& line, Account* account, std::string* problem) {
  const size_t tab = line.find('\t');
  if (tab == Secret::npos) {
    if (line.find(' ') != Secret::npos) {
      *problem = Translated("no tab between the login and the password");
      return false;
    }
    account->passwordElsewhere = true;
    return ReadLogin(std::string(line.view()), account, problem);
  }
  if (tab == 0) {
    *problem = Translated("no login before the tab");
    return false;
  }
  return ReadLogin(std::string(line.view().substr(0, tab)), account, problem) &&
         ToModuleText(kAccountPassword, line.substr(tab + 1),
                      &account->modulePassword, problem);
}

}  // namespace

AccountsList ParseAccounts(const std::string& name, const Secret& bytes) {
  AccountsList list;
  std::map<std::string, size_t> seen;  // login -> its first line
  size_t from = bytes.view().substr(0, 3) == kByteOrderMark ? 3 : 0;
  for (size_t number = 1; from <= bytes.size(); ++number) {
    size_t end = bytes.find('\n', from);
    if (end == Secret::npos) end = bytes.size();
    Secret line = bytes.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Blank(line.view()) || line.view()[0] == '#') continue;
    // Anything but a login alone may hold a password, a space for the tab too.
    if (line.find('\t') != Secret::npos || line.find(' ') != Secret::npos)
      list.holdsPasswords = true;
    Account account;
    std::string problem;
    if (ReadAccount(line, &account, &problem)) {
      const auto first = seen.emplace(account.login, number);
      if (first.second) {
        list.accounts.push_back(std::move(account));
        continue;
      }
      problem = Filled(Translated("the login of line {line} again"),
                       {{"line", std::to_string(first.first->second)}});
    }
    list.problems.push_back(name + ":" + std::to_string(number) + ": " + problem);
  }
  return list;
}

}  // namespace host

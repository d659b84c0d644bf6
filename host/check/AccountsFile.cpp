// Reading the accounts file of check-all into accounts and problems.
#include "host/check/AccountsFile.h"

#include <map>

#include "host/cli/Commands.h"

namespace host {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool Blank(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

// The account of one line that is not blank or a comment; false, with
// *problem set, when it cannot be checked.
bool ReadAccount(const std::string& line, Account* account,
                 std::string* problem) {
  const size_t tab = line.find('\t');
  if (tab == std::string::npos) {
    *problem = "no tab between the login and the password";
    return false;
  }
  if (tab == 0) {
    *problem = "no login before the tab";
    return false;
  }
  account->login = line.substr(0, tab);
  return ToModuleText("the login", account->login, &account->moduleLogin,
                      problem) &&
         ToModuleText("the password", line.substr(tab + 1),
                      &account->modulePassword, problem);
}

}  // namespace

AccountsList ParseAccounts(const std::string& name, const std::string& bytes) {
  AccountsList list;
  std::map<std::string, size_t> seen;  // login -> its first line
  size_t from = bytes.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  for (size_t number = 1; from <= bytes.size(); ++number) {
    size_t end = bytes.find('\n', from);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Blank(line) || line[0] == '#') continue;
    Account account;
    std::string problem;
    if (ReadAccount(line, &account, &problem)) {
      const auto first = seen.emplace(account.login, number);
      if (first.second) {
        list.accounts.push_back(account);
        continue;
      }
      problem = "the login of line " + std::to_string(first.first->second) +
                " again";
    }
    list.problems.push_back(name + ":" + std::to_string(number) + ": " + problem);
  }
  return list;
}

}  // namespace host

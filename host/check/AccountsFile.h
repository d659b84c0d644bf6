// The accounts file of check-all: one account a line, LOGIN<TAB>PASSWORD in
// UTF-8; blank lines and lines that begin with "#" are skipped.
#pragma once

#include <string>
#include <vector>

namespace host {

// An account of the file, ready for the module.
struct Account {
  std::string login;           // UTF-8, as the file has it
  std::string moduleLogin;     // both in the module's code page
  std::string modulePassword;  // never printed
};

struct AccountsList {
  std::vector<Account> accounts;  // in the order of the file
  // One message for each line that names an account but cannot be checked,
  // "FILE:LINE: what is wrong"; none quotes the line, which may hold a
  // password.
  std::vector<std::string> problems;
};

// Reads the file's bytes (`name` is for the messages). The login is what
// comes before the first tab, the password everything after it. A line
// without a tab, with an empty login, with a login or password that the
// module cannot take, or with the login of an earlier line, is a problem.
// A UTF-8 byte order mark at the start and CR before LF are dropped.
AccountsList ParseAccounts(const std::string& name, const std::string& bytes);

}  // namespace host

// The accounts file of check-all: one account a line, LOGIN<TAB>PASSWORD
// or the LOGIN alone, in UTF-8; blank lines and lines that begin with "#"
// are skipped.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/Secret.h"

namespace host {

// An account of the file, ready for the module.
struct Account {
  std::string login;           // UTF-8, as the file has it
  std::string moduleLogin;     // both in the module's code page
  Secret modulePassword;       // never printed
  // A line of the LOGIN alone: the password comes from the system's store
  // or --password-command, before the checks.
  bool passwordElsewhere = false;
  // Why no password could be had for it; the account then fails unchecked.
  std::string noPassword;
};

struct AccountsList {
  std::vector<Account> accounts;  // in the order of the file
  // One message for each line that names an account but cannot be checked,
  // "FILE:LINE: what is wrong"; none quotes the line, which may hold a
  // password.
  std::vector<std::string> problems;
  // Some line holds a password (all but those of a login alone): the file
  // must then be private.
  bool holdsPasswords = false;
};

// Reads the file's bytes (`name` is for the messages). The login is what
// comes before the first tab, the password everything after it; a line
// without a tab is a login alone. A line without a tab that holds a space
// (a password typed after a space in place of the tab, which must never be
// taken for a login and shown), with an empty login, with a login or
// password that the module cannot take, or with the login of an earlier
// line, is a problem. A UTF-8 byte order mark at the start and CR before LF
// are dropped.
AccountsList ParseAccounts(const std::string& name, const Secret& bytes);

}  // namespace host

// The password command of both hosts, over the system's store
// (SecretStore.h): `password set LOGIN` stores a password, asked twice
// without echo on a terminal or read with --password-stdin; `password
// delete LOGIN` removes it; `password list` prints the logins that have
// one. It loads no module.
#pragma once

#include <string>

namespace host {

struct Options;

// True when `name` is the password command.
bool IsPasswordStoreCommand(const std::string& name);

// Runs it: kExitOk, kExitFailure (the store could not be used, the two
// passwords typed differ, nothing stored to delete), or kExitUsage with
// *usageError set.
int RunPasswordStore(const Options& options, std::string* usageError);

// What a message says to store the password of `login`:
// "vorn password set LOGIN", the login quoted for the command line where
// it needs to be.
std::string StoreAdvice(const std::string& login);

}  // namespace host

// The secret-store seam: passwords kept by the system for each login, in
// the Secret Service through libsecret (host/linux/SecretStore.cpp) or in
// Windows' Credential Manager (host/windows/SecretStore.cpp). Logins and
// messages are UTF-8, and so are the passwords.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/Secret.h"

namespace host {

// How messages name the store ("the Secret Service"), and the lines that
// --help adds about it: where the entries are and how to see one by hand.
extern const char kSecretStoreName[];
extern const char kSecretStoreHelp[];

// One use of the store: connected on the first call, and held until the
// object goes. Nothing here asks anyone to unlock the store, and each call
// ends within kSecretStoreSeconds; once a call failed, the later ones fail
// at once with the same reason, so that a store that does not answer
// costs that time once.
class SecretStore {
 public:
  SecretStore();
  ~SecretStore();
  SecretStore(const SecretStore&) = delete;
  SecretStore& operator=(const SecretStore&) = delete;

  enum class Found { kYes, kNo, kFailed };

  // The password stored for `login`: kYes with *password, kNo when none is
  // stored, kFailed with *error when the store cannot be reached or is
  // locked.
  Found Look(const std::string& login, Secret* password, std::string* error);
  // Stores the password for `login`, in place of any it had; false with
  // *error.
  bool Store(const std::string& login, const Secret& password,
             std::string* error);
  // Removes the password of `login`; *found is false when it had none.
  bool Delete(const std::string& login, bool* found, std::string* error);
  // The logins that have a password stored, sorted.
  bool Logins(std::vector<std::string>* logins, std::string* error);

 private:
  struct Connection;
  bool Failed(std::string* error);

  Connection* connection_ = nullptr;
  std::string failure_;  // the reason of the call that failed
};

// The longest that one call of the store may take.
constexpr unsigned kSecretStoreSeconds = 10;

}  // namespace host

// Implementation of the secret-store seam for Windows: generic credentials
// of the Credential Manager (CredWriteW, CredReadW, CredDeleteW,
// CredEnumerateW) under the target name "vorn:LOGIN", the login also as
// the user name, and the password as UTF-16, as the system's own tools
// keep a generic password. Every call answers at once: the store belongs
// to the user's logon session and asks nobody anything.
#include "host/terminal/SecretStore.h"

#include <windows.h>
#include <wincred.h>

#include <algorithm>

#include "host/windows/SystemError.h"
#include "host/output/Translation.h"
#include "host/windows/Wide.h"

namespace host {
namespace {

constexpr wchar_t kTargetPrefix[] = L"vorn:";

std::wstring Target(const std::string& login) {
  return kTargetPrefix + Utf8ToWide(login);
}

std::string Failure(DWORD code) {
  return std::string(Translated(kSecretStoreName)) + ": " + SystemErrorText(code);
}

}  // namespace

struct SecretStore::Connection {};

const char kSecretStoreName[] = N_("the Credential Manager");
const char kSecretStoreHelp[] =
    N_("Stored passwords are generic credentials of the Credential Manager, under the target "
       "name vorn:LOGIN, the login also its user name.");

SecretStore::SecretStore() {}
SecretStore::~SecretStore() {}

bool SecretStore::Failed(std::string* error) {
  if (failure_.empty()) return false;
  *error = failure_;
  return true;
}

SecretStore::Found SecretStore::Look(const std::string& login, Secret* password,
                                     std::string* error) {
  if (Failed(error)) return Found::kFailed;
  PCREDENTIALW credential = nullptr;
  if (!CredReadW(Target(login).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
    const DWORD code = GetLastError();
    if (code == ERROR_NOT_FOUND) return Found::kNo;
    failure_ = Failure(code);
    *error = failure_;
    return Found::kFailed;
  }
  const WideSecret wide(reinterpret_cast<const wchar_t*>(credential->CredentialBlob),
                        credential->CredentialBlobSize / sizeof(wchar_t));
  SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
  CredFree(credential);
  *password = WideToUtf8(wide);
  return Found::kYes;
}

bool SecretStore::Store(const std::string& login, const Secret& password,
                        std::string* error) {
  if (Failed(error)) return false;
  std::wstring target = Target(login), user = Utf8ToWide(login);
  WideSecret wide = Utf8ToWide(password);
  CREDENTIALW credential = {};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = &target[0];
  credential.UserName = &user[0];
  credential.CredentialBlobSize = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(wide.data());
  // Kept across logons on this machine, not carried to others.
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  if (CredWriteW(&credential, 0)) return true;
  *error = Failure(GetLastError());
  return false;
}

bool SecretStore::Delete(const std::string& login, bool* found,
                         std::string* error) {
  *found = false;
  if (Failed(error)) return false;
  if (CredDeleteW(Target(login).c_str(), CRED_TYPE_GENERIC, 0)) {
    *found = true;
    return true;
  }
  const DWORD code = GetLastError();
  if (code == ERROR_NOT_FOUND) return true;
  *error = Failure(code);
  return false;
}

bool SecretStore::Logins(std::vector<std::string>* logins, std::string* error) {
  logins->clear();
  if (Failed(error)) return false;
  const std::wstring filter = std::wstring(kTargetPrefix) + L"*";
  DWORD count = 0;
  PCREDENTIALW* credentials = nullptr;
  if (!CredEnumerateW(filter.c_str(), 0, &count, &credentials)) {
    const DWORD code = GetLastError();
    if (code == ERROR_NOT_FOUND) return true;
    *error = Failure(code);
    return false;
  }
  const std::wstring prefix = kTargetPrefix;
  for (DWORD i = 0; i < count; ++i) {
    // Each came with its password, which is not wanted here.
    SecureZeroMemory(credentials[i]->CredentialBlob, credentials[i]->CredentialBlobSize);
    const std::wstring target = credentials[i]->TargetName;
    if (credentials[i]->Type == CRED_TYPE_GENERIC &&
        target.compare(0, prefix.size(), prefix) == 0)
      logins->push_back(WideToUtf8(target.substr(prefix.size())));
  }
  CredFree(credentials);
  std::sort(logins->begin(), logins->end());
  return true;
}

}  // namespace host

// The password command: set, delete and list over the system's store.
#include "host/terminal/PasswordStoreCommand.h"

#include <vector>

#include "host/cli/Args.h"
#include "host/cli/Commands.h"
#include "host/cli/Help.h"
#include "host/output/Output.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/terminal/Console.h"
#include "host/terminal/Password.h"
#include "host/terminal/SecretStore.h"

namespace host {
namespace {

// Checks run from cheap to costly: RunPasswordStore tests the words, then the options, then the
// login, and only after that does Set, Delete or List make a SecretStore of its own. Usage errors
// go back through *usageError with kExitUsage for the caller to print, while failures of the store
// are reported here through ReportFailure. No state is kept between calls.
constexpr char kName[] = "password";

std::string Synopsis() {
  const std::string name = kProgramName;
  return UsageMessage({name + " [--json] password set LOGIN [--password-stdin]",
                       name + " [--json] password delete LOGIN", name + " [--json] password list"});
}

// The options that this command does not take; false with *error.
bool CheckOptions(const Options& options, const std::string& action,
                  std::string* error) {
  if (options.passwordStdin && action != "set") {
    *error = Translated("--password-stdin: only password set takes it");
    return false;
  }
  if (!options.passwordCommand.empty()) {
    *error = Translated("--password-command: only check and check-all take it");
    return false;
  }
  // checkAllOption is passed on as the text that the message names, so it is more than a flag.
  if (!options.checkAllOption.empty()) {
    *error = OnlyCheckAllTakesIt(options.checkAllOption);
    return false;
  }
  return CheckHistoryOptions(options, error);
}

// The new password: asked twice on a terminal, else --password-stdin's.
Obtained NewPassword(const Options& options, Secret* password, std::string* error) {
  // Standard input decides, not the option: on a terminal the two prompts appear even with
  // --password-stdin.
  if (!StdinIsTerminal()) return ObtainPassword(options, nullptr, nullptr, password, error);
  Secret again;
  if (!ReadHiddenLine(Translated("Password: "), password) ||
      !ReadHiddenLine(Translated("Password again: "), &again)) {
    *error = Translated("no password was typed");
    return Obtained::kUsageError;
  }
  // A mismatch is kFailed and not kUsageError, so Set reports it as a failure instead of handing
  // it back as wrong usage.
  if (!(again == *password)) {
    *error = Translated("the two passwords differ; nothing was stored");
    return Obtained::kFailed;
  }
  return Obtained::kYes;
}

int Set(const Options& options, const std::string& login, std::string* usageError) {
  // Both are Secrets, so whichever return is taken, their bytes are wiped on the way out.
  Secret password, forModule;
  std::string error;
  switch (NewPassword(options, &password, &error)) {
    case Obtained::kYes:
      break;
    case Obtained::kUsageError:
      *usageError = error;
      return kExitUsage;
    case Obtained::kFailed:
      return ReportFailure(options, error);
  }
  // Two empty lines typed at the prompts equal each other and pass NewPassword, so emptiness has
  // to be tested here.
  if (password.empty()) {
    *usageError = Translated("the password is empty; nothing was stored");
    return kExitUsage;
  }
  // One that the module could not be given is of no use.
  if (!ToModuleText(kPasswordOperand, password, &forModule, usageError)) return kExitUsage;
  // What is stored is the UTF-8 password; forModule only proved that the conversion works and is
  // dropped.
  SecretStore store;
  if (!store.Store(login, password, &error)) return ReportFailure(options, error);
  if (options.json) PrintJson(Json{{"ok", true}});
  return kExitOk;
}

int Delete(const Options& options, const std::string& login) {
  SecretStore store;
  std::string error;
  bool found = false;
  if (!store.Delete(login, &found, &error)) return ReportFailure(options, error);
  // The store's call succeeds even when there was no entry, so `found` is what turns a mistyped
  // login into a failure.
  if (!found)
    return ReportFailure(
        options, Filled(Translated("no password is stored for {login}"), {{"login", login}}));
  if (options.json) PrintJson(Json{{"ok", true}});
  return kExitOk;
}

int List(const Options& options) {
  SecretStore store;
  std::string error;
  std::vector<std::string> logins;
  if (!store.Logins(&logins, &error)) return ReportFailure(options, error);
  if (options.json) {
    PrintJson(Json{{"ok", true}, {"logins", logins}});
  } else {
    std::string text;
    // With no logins the text stays empty and not even a line end is written.
    for (const std::string& login : logins) text += login + "\n";
    WriteOut(text);
  }
  return kExitOk;
}

}  // namespace

bool IsPasswordStoreCommand(const std::string& name) { return name == kName; }

int RunPasswordStore(const Options& options, std::string* usageError) {
  const std::vector<std::string>& words = options.operands;
  const std::string action = words.empty() ? std::string() : words[0];
  // An unknown action also gets 2 here, but the test of its name refuses it. `password list bob`
  // has two words against a count of 1 and gets the synopsis; with no words at all, action is
  // empty and is refused too.
  const size_t count = action == "list" ? 1 : 2;
  if ((action != "set" && action != "delete" && action != "list") ||
      words.size() != count) {
    *usageError = Synopsis();
    return kExitUsage;
  }
  if (!CheckOptions(options, action, usageError)) return kExitUsage;
  if (action == "list") return List(options);
  std::string moduleLogin;
  // The count test above guarantees words[1]. The converted login is dropped: the store is keyed
  // by the UTF-8 one, for set and delete alike.
  if (!ToModuleText(kLoginOperand, words[1], &moduleLogin, usageError)) return kExitUsage;
  return action == "set" ? Set(options, words[1], usageError) : Delete(options, words[1]);
}

// The "-- " keeps a login that starts with a hyphen from being read as an option: -bob gives
// `password set -- -bob` after the program's name. An empty login takes no "-- ", since compare at
// position 0 of an empty string is valid and unequal.
std::string StoreAdvice(const std::string& login) {
  return std::string(kProgramName) + " " + kName + " set " +
         (login.compare(0, 1, "-") == 0 ? "-- " : "") + CommandWord(login);
}

}  // namespace host

// The check-all command: the accounts file read, its accounts checked on
// several threads through the module's own thread safety, the results
// written in the order of the file.
#include "host/check/CheckAll.h"

#include <atomic>
#include <chrono>

#include "host/check/AccountsFile.h"
#include "host/check/CheckResults.h"
#include "host/terminal/Console.h"
#include "host/output/Files.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/history/History.h"
#include "host/check/Progress.h"
#include "host/check/Threads.h"
#include "host/terminal/Password.h"
#include "host/terminal/PasswordStoreCommand.h"
#include "host/terminal/SecretStore.h"

namespace host {
namespace {

// What the threads share: each takes the next account, checks it and
// stores its result in that account's place.
struct Checks {
  const loader::VornExports& exports;
  std::vector<Account>& accounts;
  std::vector<CheckResult>& results;
  Progress& progress;
  std::atomic<size_t> next{0};
};

// Checks the account, whose password is wiped once it is used; one that
// got no password fails unchecked.
CheckResult CheckOne(const loader::VornExports& exports, Account& a) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  CheckResult r;
  r.startedAt = std::chrono::duration<double>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  r.login = a.login;
  if (a.noPassword.empty()) {
    r.state = CheckAccount(exports, a.moduleLogin, a.modulePassword);
  } else {
    r.state.error = a.noPassword;
  }
  a.modulePassword.clear();
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return r;
}

// The passwords of the LOGIN lines, from --password-command or the store,
// one account after another before any check, so that a command that asks
// for a passphrase asks once and a password manager's agent is never asked
// twice at once. An account that gets none fails alone, with a message; a
// store that cannot be used is named once.
void FetchPasswords(const Options& options, std::vector<Account>* accounts) {
  SecretStore store;
  std::string storeFailure;
  for (Account& a : *accounts) {
    if (!a.passwordElsewhere) continue;
    Secret password;
    std::string error;
    const SecretStore::Found found =
        PasswordFor(options, &store, a.login, &password, &error);
    if (found == SecretStore::Found::kYes &&
        ToModuleText(kAccountPassword, password, &a.modulePassword, &error))
      continue;
    if (found == SecretStore::Found::kNo) {
      a.noPassword = Translated("no password stored");
      error = Filled(Translated("no password stored; store one with: {command}"),
                     {{"command", StoreAdvice(a.login)}});
    } else if (found == SecretStore::Found::kFailed && options.passwordCommand.empty()) {
      a.noPassword = Filled(Translated("no password: {store} could not be used"),
                            {{"store", Translated(kSecretStoreName)}});
      if (error != storeFailure) WriteMessage(error);
      storeFailure = error;
      continue;
    } else {
      a.noPassword = error;
    }
    WriteMessage(a.login + ": " + error);
  }
}

void CheckAccounts(void* context) {
  Checks& checks = *static_cast<Checks*>(context);
  for (size_t i = checks.next++; i < checks.accounts.size(); i = checks.next++) {
    checks.results[i] = CheckOne(checks.exports, checks.accounts[i]);
    checks.progress.Checked(!checks.results[i].state.ok);
  }
}

std::string Formatted(const Options& options,
                      const std::vector<CheckResult>& results) {
  if (options.json) return ResultJsonLines(results);
  if (options.prometheus) return ResultPrometheus(results);
  return ResultTable(results, options.minBalanceText);
}

}  // namespace

int RunCheckAll(const Context& c) {
  const Options& options = c.options;
  Secret bytes;
  std::string refusal, error;
  if (!ReadAccountsFile(c.operands.file, &bytes, &refusal, &error)) {
    WriteMessage(error);
    return kExitFailure;
  }
  AccountsList list = ParseAccounts(c.operands.file, bytes);
  bytes.clear();
  if (list.holdsPasswords && !refusal.empty()) {
    WriteMessage(refusal);
    return kExitFailure;
  }
  CheckRecorder recorder(options);
  if (!recorder.Open(&error)) {
    WriteMessage(error);
    return kExitFailure;
  }
  for (const std::string& problem : list.problems) WriteMessage(problem);
  FetchPasswords(options, &list.accounts);

  const size_t count = list.accounts.size();
  std::vector<CheckResult> results(count);
  Progress progress(count, StderrIsTerminal() && count > options.jobs);
  Checks checks{c.module.Exports(), list.accounts, results, progress};
  progress.Start();
  RunOnThreads(count < options.jobs ? static_cast<unsigned>(count) : options.jobs,
               CheckAccounts, &checks);
  progress.Finish();

  // Unrecorded checks are still shown, and the failure reported after them.
  const bool recorded = recorder.Record(&results, &error);
  bool failed = !list.problems.empty() || !recorded, low = false;
  for (CheckResult& r : results) {
    failed = failed || !r.state.ok;
    r.low = options.HasMinBalance() && r.state.ok &&
            r.state.money < options.minBalance;
    low = low || r.low || !r.runOut.soon.empty();
  }
  if (!recorded) WriteMessage(error);
  const std::string text = Formatted(options, results);
  if (options.outputPath.empty()) {
    WriteOut(text);
  } else if (!ReplaceOutputFile(options.outputPath, text, &error)) {
    WriteMessage(error);
    return kExitFailure;
  }
  if (failed) return kExitFailure;
  return low ? kExitLowBalance : kExitOk;
}

}  // namespace host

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
#include "host/history/History.h"
#include "host/check/Progress.h"
#include "host/check/Threads.h"

namespace host {
namespace {

// What the threads share: each takes the next account, checks it and
// stores its result in that account's place.
struct Checks {
  const loader::VornExports& exports;
  const std::vector<Account>& accounts;
  std::vector<CheckResult>& results;
  Progress& progress;
  std::atomic<size_t> next{0};
};

CheckResult CheckOne(const loader::VornExports& exports, const Account& a) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  CheckResult r;
  r.startedAt = std::chrono::duration<double>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  r.login = a.login;
  r.state = CheckAccount(exports, a.moduleLogin, a.modulePassword);
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return r;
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
  std::string bytes, error;
  if (!ReadAccountsFile(c.operands.file, &bytes, &error)) {
    WriteMessage(error);
    return kExitFailure;
  }
  const AccountsList list = ParseAccounts(c.operands.file, bytes);
  CheckRecorder recorder(options);
  if (!recorder.Open(&error)) {
    WriteMessage(error);
    return kExitFailure;
  }
  for (const std::string& problem : list.problems) WriteMessage(problem);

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

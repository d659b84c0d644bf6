// The balance history seam: the native host records checks in an SQLite
// database and forecasts from it (host/linux/History.cpp, over
// host/history/); vorn-host.exe has none of it (host/windows/History.cpp),
// so its help does not offer it (IsHistoryCommand) and its parser does not
// know the options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct CheckResult;
struct Options;

struct HistoryOptions {
  bool record = false;      // --record: check and check-all store their checks
  std::string path;         // --history PATH; empty: the default file
  bool hasMinDays = false;  // --min-days N (check-all, with --record)
  unsigned minDays = 0;
  std::string svgPath;      // --svg FILE (history)
  bool logins = false;      // --logins (history): the recorded logins alone
  std::string given;        // the first of them given, for messages
};

// Reads the history option at args[*i], and its value from the next word
// when it takes one. 1 when it was one, 0 when args[*i] is no history
// option, -1 with *error on a usage error.
int ReadHistoryOption(const std::vector<std::string>& args, size_t* i,
                      HistoryOptions* options, std::string* error);

// False, with *error, when a history option is given to a command that
// does not take it.
bool CheckHistoryOptions(const Options& options, std::string* error);

// True when `name` is the history command and this build has it.
bool IsHistoryCommand(const std::string& name);

// `history [LOGIN...]`, which needs no module: the last reading and the
// forecast of each account. Its exit status; on a usage error kExitUsage,
// with *usageError set.
int RunHistory(const Options& options, std::string* usageError);

// check and check-all with --record: the database opened before the checks
// and the checks stored in one transaction after them.
class CheckRecorder {
 public:
  explicit CheckRecorder(const Options& options);
  ~CheckRecorder();
  CheckRecorder(const CheckRecorder&) = delete;
  CheckRecorder& operator=(const CheckRecorder&) = delete;

  // Opens the history, when --record asks for one; false with *error when
  // it cannot be used.
  bool Open(std::string* error);
  // Stores the results, when recording, and gives each successful one the
  // forecast that --min-days and --prometheus show; false with *error when
  // they could not be stored.
  bool Record(std::vector<CheckResult>* results, std::string* error);

 private:
  struct Store;
  const Options& options_;
  Store* store_ = nullptr;
};

}  // namespace host

// The history seam of the native vorn: its options, the history command and
// the recording of checks, over the SQLite history of host/history/.
#include "host/history/History.h"

#include <ctime>

#include "host/cli/Args.h"
#include "host/check/CheckResults.h"
#include "host/check/CheckAll.h"
#include "host/history/CheckRecords.h"
#include "host/history/HistoryCommand.h"
#include "host/history/HistoryStore.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"

namespace host {

namespace {

// The bound is inclusive: 3650 passes and 3651 is refused.
constexpr unsigned kMostDays = 3650;

// Called with the five history options alone. The first three tests settle four of them, so the
// last return speaks for --history; a new option without its own test would get that answer too.
bool TakesOption(const std::string& command, const std::string& option) {
  if (option == "--record") return command == "check" || command == kCheckAllName;
  if (option == "--min-days") return command == kCheckAllName;
  if (option == "--svg" || option == "--logins") return command == "history";
  return command == "check" || command == kCheckAllName || command == "history";
}

// What an option of a value says when it has none.
std::string NeedsValue(const std::string& name) {
  return Filled(name == "--min-days" ? Translated("{option} needs a number N")
                : name == "--svg"    ? Translated("{option} needs a FILE")
                                     : Translated("{option} needs a PATH"),
                {{"option", name}});
}

// Returns 1 once the value is stored, or -1 with *error set, and never the 0 that
// ReadHistoryOption uses for a foreign argument.
int StoreValue(const std::string& name, const std::string& value,
               HistoryOptions* options, std::string* error) {
  // An empty path must not get through: HistoryPath and CheckHistoryOptions read an empty path as
  // an option that was not given, so "--history=" would quietly mean the default file.
  if (name != "--min-days" && value.empty()) {
    *error = NeedsValue(name);
    return -1;
  }
  if (name == "--history") {
    options->path = value;
  } else if (name == "--svg") {
    options->svgPath = value;
  } else {
    unsigned long days = 0;
    // The range is checked on the unsigned long, before the cast below narrows it; with a 64-bit
    // long, 4294967297 would otherwise turn into 1 day.
    if (!ParseCommandId(value, &days) || days > kMostDays) {
      *error = Filled(Translated("--min-days must be a number of days from 0 to {most}, "
                                 "not '{value}'"),
                      {{"most", std::to_string(kMostDays)}, {"value", value}});
      return -1;
    }
    // A flag of its own, because 0 is a valid number of days and cannot mean "not given".
    options->hasMinDays = true;
    options->minDays = static_cast<unsigned>(days);
  }
  return 1;
}

std::string DoesNotTakeIt(const std::string& option, const std::string& command) {
  return Filled(Translated("{option}: {command} does not take it"),
                {{"option", option}, {"command", command}});
}

std::string HistoryPath(const HistoryOptions& options) {
  return options.path.empty() ? history::DefaultHistoryPath() : options.path;
}

}  // namespace

// Returns 1 when the argument was taken, 0 when it is no history option (nothing is changed then),
// and -1 with *error set. Whether the command takes the option is left to CheckHistoryOptions,
// since that needs the whole command line.
int ReadHistoryOption(const std::vector<std::string>& args, size_t* i,
                      HistoryOptions* options, std::string* error) {
  const std::string& arg = args[*i];
  const size_t equals = arg.find('=');
  // Without a '=' the position is npos and the name is the whole argument; "--svg=a.svg" gives
  // "--svg".
  const std::string name = arg.substr(0, equals);
  // The two flags are compared as whole arguments, so "--record=x" matches nothing here and ends
  // in the 0 below.
  if (arg == "--record") {
    options->record = true;
  } else if (arg == "--logins") {
    options->logins = true;
  } else if (name == "--history" || name == "--svg" || name == "--min-days") {
    std::string value;
    if (!OptionValue(args, i, &value)) {
      *error = NeedsValue(name);
      return -1;
    }
    if (StoreValue(name, value, options, error) < 0) return -1;
  } else {
    return 0;
  }
  // Keeps the first history option that was accepted; later ones leave it alone.
  if (options->given.empty()) options->given = name;
  return 1;
}

// Stops at the first failure. The check against the command comes first, so the combination rules
// below can count on it: --min-days has passed only for kCheckAllName, and --logins only for
// history.
bool CheckHistoryOptions(const Options& options, std::string* error) {
  const HistoryOptions& h = options.history;
  const char* given[] = {h.record ? "--record" : nullptr,
                         h.path.empty() ? nullptr : "--history",
                         h.hasMinDays ? "--min-days" : nullptr,
                         h.svgPath.empty() ? nullptr : "--svg",
                         h.logins ? "--logins" : nullptr};
  for (const char* option : given) {
    if (option != nullptr && !TakesOption(options.command, option)) {
      *error = DoesNotTakeIt(option, options.command);
      return false;
    }
  }
  if (h.hasMinDays && !h.record) {
    *error = Translated("--min-days forecasts from the history: give --record with it");
    return false;
  }
  // "check --history FILE" fails here, while "history --history FILE" passes, as that command has
  // no --record to give.
  if (!h.path.empty() && !h.record && options.command != "history") {
    *error = Translated("--history names the file that --record writes: give --record with it");
    return false;
  }
  if (h.logins && (!options.operands.empty() || options.json || !h.svgPath.empty())) {
    *error = Translated("--logins lists the logins alone: it takes no LOGIN, --json or --svg");
    return false;
  }
  return true;
}

bool IsHistoryCommand(const std::string& name) { return name == "history"; }

int RunHistory(const Options& options, std::string* usageError) {
  if (!CheckHistoryOptions(options, usageError)) return kExitUsage;
  if (!options.checkAllOption.empty() || options.passwordStdin) {
    *usageError = DoesNotTakeIt(
        options.passwordStdin ? std::string("--password-stdin") : options.checkAllOption,
        "history");
    return kExitUsage;
  }
  return history::RunHistoryCommand(options, HistoryPath(options.history),
                                    std::time(nullptr));
}

struct CheckRecorder::Store {
  history::HistoryStore db;
};

CheckRecorder::CheckRecorder(const Options& options) : options_(options) {}

// Has to stay below the definition of Store, because delete needs the complete type to run its
// destructor. Without --record the pointer is null and nothing happens.
CheckRecorder::~CheckRecorder() { delete store_; }

// Without --record this succeeds and leaves store_ null, which turns Record into a no-op. After a
// false return store_ is set all the same, so Record must not be called then.
bool CheckRecorder::Open(std::string* error) {
  if (!options_.history.record) return true;
  store_ = new Store;
  return store_->db.Open(HistoryPath(options_.history), error);
}

bool CheckRecorder::Record(std::vector<CheckResult>* results, std::string* error) {
  if (store_ == nullptr) return true;
  // One reading of the clock serves both the records and the forecasts, and the records are
  // appended before any forecast is made.
  const int64_t now = std::time(nullptr);
  if (!store_->db.Append(history::ToRecords(*results, now), error)) return false;
  // The forecast costs a read of each account's month; only what shows it
  // pays for it.
  if (!options_.history.hasMinDays && !options_.prometheus) return true;
  // -1 means that no --min-days was given, which gets here only with prometheus set; 0 is a real
  // limit. The cast comes before the product so that it is computed in 64 bits.
  const int64_t within = options_.history.hasMinDays
                             ? static_cast<int64_t>(options_.history.minDays) * history::kDay
                             : -1;
  return history::AddForecasts(&store_->db, now, within, results, error);
}

}  // namespace host

// The history seam of vorn-host.exe: no history, no options, no command.
#include "host/history/History.h"

namespace host {

int ReadHistoryOption(const std::vector<std::string>&, size_t*, HistoryOptions*,
                      std::string*) {
  return 0;
}

bool CheckHistoryOptions(const Options&, std::string*) { return true; }

bool IsHistoryCommand(const std::string&) { return false; }

int RunHistory(const Options&, std::string*) { return 0; }

CheckRecorder::CheckRecorder(const Options& options) : options_(options) {}
CheckRecorder::~CheckRecorder() {}
bool CheckRecorder::Open(std::string*) { return true; }
bool CheckRecorder::Record(std::vector<CheckResult>*, std::string*) { return true; }

}  // namespace host

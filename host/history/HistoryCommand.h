// `vorn history [LOGIN...]`: each account's last reading and its forecast,
// as a table or JSON Lines, and with --svg FILE an SVG chart of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/cli/Args.h"
#include "host/history/Forecast.h"
#include "host/history/HistoryStore.h"

namespace host {
namespace history {

// One account as the history shows it: its successful readings in the
// order recorded (those of the last 30 days, or the last one before them
// when there are none), the last with its tariff, and the forecast made
// from them.
struct AccountHistory {
  std::string login;
  std::vector<Reading> readings;
  Forecast forecast;
};

// The histories of `logins` (every recorded account when empty), in order;
// *missing gets each given login that the history has never seen.
bool LoadHistories(HistoryStore* store, const std::vector<std::string>& logins,
                   int64_t now, std::vector<AccountHistory>* histories,
                   std::vector<std::string>* missing, std::string* error);

// The table: login, last balance and overdraft, when seen (UTC), money
// spent a day, the run-out date (UTC) and the whole days to it, or the
// reason there is none.
std::string HistoryTable(const std::vector<AccountHistory>& histories, int64_t now);

// One JSON object an account, with the same facts; times as ISO 8601 UTC.
std::string HistoryJsonLines(const std::vector<AccountHistory>& histories,
                             int64_t now);

// --svg FILE: the chart of the histories, written whole over FILE.
// Returns the exit status: 1, with a message, when FILE cannot be written.
int WriteHistoryChart(const std::vector<AccountHistory>& histories, int64_t now,
                      const std::string& path);

// --logins: the logins that the history holds, one a line, in order; a
// login that holds a line break, which no line can show, is left out.
std::string LoginLines(const std::vector<std::string>& logins);

// The command: opens the history at `path` (which it never creates) and
// prints the histories of the LOGIN operands, or with --logins the logins
// alone. Its exit status: 1 when the history cannot be read or a LOGIN has
// no checks in it.
int RunHistoryCommand(const Options& options, const std::string& path, int64_t now);

}  // namespace history
}  // namespace host

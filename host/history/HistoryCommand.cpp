// The history command: the accounts' last readings and forecasts.
#include "host/history/HistoryCommand.h"

#include <sys/stat.h>

#include <cstdio>

#include "host/cli/Commands.h"
#include "host/terminal/Console.h"
#include "host/output/Files.h"
#include "host/history/chart/HistoryChart.h"
#include "host/output/Output.h"
#include "host/output/TextTable.h"
#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/history/UtcDates.h"

namespace host {
namespace history {
namespace {

// Turns the recorded checks into what the history command prints. RunHistoryCommand opens the
// store for reading, LoadHistories gathers each account's readings and makes its forecast, and the
// same list then feeds the chart and either the table or the JSON Lines. One `now` is passed
// through all of it, so the reading window, the forecast and the days left agree with each other.
// With --logins the command stops after listing the names and reads no readings.
constexpr char kNone[] = "-";
// One flag for each of the seven columns, true for the four that hold amounts or days. The order
// is that of the titles in HistoryTable and the cells in Row, so a new column needs a change in
// all three.
const std::vector<bool> kRight = {false, true, true, false, true, false, true};


// Money a day, to the kopeck, with the language's decimal point.
std::string Rate(double perDay) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", perDay);
  return WithDecimalPoint(text);
}

// Gives seven cells on every path. Where there is no run-out date, the reason stands in its column
// and the days become a dash.
std::vector<std::string> Row(const AccountHistory& h, int64_t now) {
  if (h.readings.empty())
    return {TableCell(h.login), kNone, kNone, kNone, kNone, Translated("no successful check"),
            kNone};
  const Reading& last = h.readings.back();
  std::vector<std::string> row = {TableCell(h.login), ShownNumber(last.balance),
                                  ShownNumber(last.overdraft), UtcDateTime(last.time)};
  const Forecast& f = h.forecast;
  if (f.kind == Forecast::kRunsOut) {
    row.insert(row.end(), {Rate(f.ratePerDay), UtcDateTime(f.runOut),
                           std::to_string(DaysLeft(f, now))});
  } else {
    // No spending shows a rate of zero even when the forecast holds a tiny positive one; the JSON
    // gives the forecast's own figure.
    row.insert(row.end(), {f.kind == Forecast::kNoSpending ? Rate(0) : kNone,
                           Translated(NoRunOutReason(f.kind)), kNone});
  }
  return row;
}

// A time in ISO 8601 UTC, or null where the calendar has no date for it.
Json IsoTime(int64_t time) {
  const std::string text = UtcIsoTime(time);
  return text == kNoDate ? Json(nullptr) : Json(text);
}

const char* ForecastWord(const Forecast& f) {
  return f.kind == Forecast::kRunsOut ? "runs out" : NoRunOutReason(f.kind);
}

Json AccountJson(const AccountHistory& h, int64_t now) {
  const bool seen = !h.readings.empty();
  // The default Reading only fills the variable: each use below is guarded by `seen`, so its zeros
  // never pass for a balance.
  const Reading last = seen ? h.readings.back() : Reading{};
  const Forecast& f = h.forecast;
  const bool runsOut = f.kind == Forecast::kRunsOut;
  // Every key is present for every account, and an unknown value is null, which keeps a balance of
  // 0 distinct from no reading at all. "readings" counts what was loaded, so it is 1 when the only
  // success is older than the window.
  return Json{{"login", h.login},
              {"balance", seen ? JsonNumber(last.balance) : Json(nullptr)},
              {"overdraft", seen ? JsonNumber(last.overdraft) : Json(nullptr)},
              {"tariff", seen ? Json(last.tariff) : Json(nullptr)},
              {"seen", seen ? IsoTime(last.time) : Json(nullptr)},
              {"readings", h.readings.size()},
              {"forecast", ForecastWord(f)},
              {"ratePerDay", f.kind == Forecast::kNotEnoughHistory ? Json(nullptr)
                                                                   : JsonNumber(f.ratePerDay)},
              {"runOut", runsOut ? IsoTime(f.runOut) : Json(nullptr)},
              {"daysLeft", runsOut ? Json(DaysLeft(f, now)) : Json(nullptr)}};
}

bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

}  // namespace

bool LoadHistories(HistoryStore* store, const std::vector<std::string>& logins,
                   int64_t now, std::vector<AccountHistory>* histories,
                   std::vector<std::string>* missing, std::string* error) {
  std::vector<std::string> known;
  if (!store->Logins(&known, error)) return false;
  // Binds to one of the two vectors without copying; `known` must therefore live as long as the
  // loop.
  const std::vector<std::string>& wanted = logins.empty() ? known : logins;
  for (const std::string& login : wanted) {
    // With no logins given, each name comes from the store itself and needs no search.
    bool recorded = logins.empty();
    for (size_t i = 0; !recorded && i < known.size(); ++i) recorded = known[i] == login;
    if (!recorded) {
      missing->push_back(login);
      continue;
    }
    AccountHistory h;
    h.login = login;
    // A login whose checks all failed is known to the store yet yields no readings here. It is
    // kept with an empty list, not reported as missing, and Row says that no check succeeded.
    if (!store->Readings(login, now - kRateWindow, true, &h.readings, error)) return false;
    h.forecast = MakeForecast(h.readings, now);
    histories->push_back(h);
  }
  return true;
}

std::string HistoryTable(const std::vector<AccountHistory>& histories, int64_t now) {
  // TRANSLATORS: the titles of the history's table: "Seen" is when the
  // last balance was read, "Spent a day" the money spent a day, "Runs out"
  // when the money runs out, and "Days to run-out" the days until then.
  std::vector<std::vector<std::string>> rows = {
      {Translated("Login"), Translated("Balance"), Translated("Overdraft"),
       Translated("Seen (UTC)"), Translated("Spent a day"), Translated("Runs out (UTC)"),
       Translated("Days to run-out")}};
  for (const AccountHistory& h : histories) rows.push_back(Row(h, now));
  return TextTable(rows, kRight);
}

std::string HistoryJsonLines(const std::vector<AccountHistory>& histories, int64_t now) {
  std::string lines;
  for (const AccountHistory& h : histories) lines += JsonLine(AccountJson(h, now));
  return lines;
}

std::string LoginLines(const std::vector<std::string>& logins) {
  std::string lines;
  for (const std::string& login : logins) {
    if (login.find_first_of("\r\n") == std::string::npos) lines += login + "\n";
  }
  return lines;
}

namespace {

// An account as the chart draws it: its readings, and the tariff and
// overdraft of the last one.
ChartSeries ToChartSeries(const AccountHistory& h) {
  ChartSeries series;
  series.login = h.login;
  if (!h.readings.empty()) {
    series.tariff = h.readings.back().tariff;
    series.overdraft = h.readings.back().overdraft;
  }
  for (const Reading& r : h.readings) series.readings.push_back({r.time, r.balance});
  // The rate and time below are copied whatever the kind; this flag tells whether there is a
  // run-out to draw.
  series.hasForecast = h.forecast.kind == Forecast::kRunsOut;
  series.ratePerDay = h.forecast.ratePerDay;
  series.runOutTime = h.forecast.runOut;
  return series;
}

}  // namespace

int WriteHistoryChart(const std::vector<AccountHistory>& histories, int64_t now,
                      const std::string& path) {
  std::vector<ChartSeries> accounts;
  for (const AccountHistory& h : histories) accounts.push_back(ToChartSeries(h));
  // The chart shows logins and balances: a new one is its owner's alone, as
  // the history is (the replacement gives a new file 0666 less the umask,
  // and keeps the mode of one that exists).
  const mode_t mask = umask(077);
  umask(mask | 077);
  std::string error;
  const bool written = ReplaceOutputFile(path, DrawHistoryChart(accounts, now), &error);
  umask(mask);
  if (written) return kExitOk;
  WriteMessage(error);
  return kExitFailure;
}

int RunHistoryCommand(const Options& options, const std::string& path, int64_t now) {
  // Checked before opening, so that a first-time user is told how to start a history instead of
  // getting SQLite's error.
  if (!Exists(path)) {
    WriteMessage(Filled(Translated("{file}: no history yet; check-all --record FILE keeps one"),
                        {{"file", path}}));
    return kExitFailure;
  }
  HistoryStore store;
  std::vector<AccountHistory> histories;
  std::vector<std::string> missing;
  std::string error;
  if (options.history.logins) {
    std::vector<std::string> logins;
    if (!store.OpenToRead(path, &error) || !store.Logins(&logins, &error)) {
      WriteMessage(error);
      return kExitFailure;
    }
    WriteOut(LoginLines(logins));
    return kExitOk;
  }
  if (!store.OpenToRead(path, &error) ||
      !LoadHistories(&store, options.operands, now, &histories, &missing, &error)) {
    WriteMessage(error);
    return kExitFailure;
  }
  // The chart is written before anything is printed, so a failure here leaves standard output
  // empty.
  if (!options.history.svgPath.empty() &&
      WriteHistoryChart(histories, now, options.history.svgPath) != kExitOk)
    return kExitFailure;
  WriteOut(options.json ? HistoryJsonLines(histories, now) : HistoryTable(histories, now));
  for (const std::string& login : missing)
    WriteMessage(Filled(Translated("{login}: no checks recorded in {file}"),
                        {{"login", login}, {"file", path}}));
  // Unknown logins don't stop the others: given one recorded and one unknown, the first is
  // printed, the second gets a message, and the status is failure.
  return missing.empty() ? kExitOk : kExitFailure;
}

}  // namespace history
}  // namespace host

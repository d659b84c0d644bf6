// Check results to history records, and forecasts back to the results.
#include "host/history/CheckRecords.h"

#include <cstdlib>

namespace host {
namespace history {
namespace {

// The code in the module's connection-failure text ("... Код ошибки: %d.").
constexpr char kCodeMark[] = "Код ошибки: ";

// The last mark in the text counts. From "Код ошибки: 12029." strtoll reads 12029 and stops at the
// full stop. Without digits after the mark *code becomes 0, so only the return value tells whether
// there was a code.
bool ErrorCode(const std::string& text, int64_t* code) {
  const size_t mark = text.rfind(kCodeMark);
  if (mark == std::string::npos) return false;
  // Offsets are in bytes, as is sizeof, which also counts the closing zero; hence the 1 taken off.
  const char* start = text.c_str() + mark + sizeof kCodeMark - 1;
  char* end = nullptr;
  *code = std::strtoll(start, &end, 10);
  return end != start;
}

}  // namespace

std::vector<CheckRecord> ToRecords(const std::vector<CheckResult>& results,
                                   int64_t now) {
  std::vector<CheckRecord> records;
  for (const CheckResult& r : results) {
    CheckRecord record;
    record.login = r.login;
    record.time = now;
    record.ok = r.state.ok;
    // Only the side that applies is filled in; the other keeps the defaults of CheckRecord.
    if (r.state.ok) {
      record.balance = r.state.money;
      record.overdraft = r.state.overdraft;
      record.tariff = r.state.tariff;
      record.tariffDays = r.state.tariffDays;
      record.tariffDaysLeft = r.state.tariffDaysLeft;
    } else {
      record.error = r.state.error;
      record.hasErrorCode = ErrorCode(r.state.error, &record.errorCode);
    }
    records.push_back(record);
  }
  return records;
}

bool AddForecasts(HistoryStore* store, int64_t now, int64_t within,
                  std::vector<CheckResult>* results, std::string* error) {
  for (CheckResult& r : *results) {
    if (!r.state.ok) continue;
    std::vector<Reading> readings;
    // A failed read ends the loop: earlier results keep their forecasts, later ones stay as they
    // were.
    if (!store->Readings(r.login, now - kRateWindow, false, &readings, error)) return false;
    const Forecast forecast = MakeForecast(readings, now);
    if (forecast.kind != Forecast::kRunsOut) continue;
    r.runOut.known = true;
    r.runOut.at = forecast.runOut;
    // The date above is set whatever `within` is; with 0 only an account already run out gets the
    // mark.
    if (within >= 0 && RunsOutWithin(forecast, now, within))
      r.runOut.soon = RunsOutMark(forecast, now);
  }
  return true;
}

}  // namespace history
}  // namespace host

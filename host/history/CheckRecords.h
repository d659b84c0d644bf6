// Between check-all's results and the history: the records stored for a
// run, and the forecasts that --min-days and --prometheus show.
#pragma once

#include <cstdint>
#include <vector>

#include "host/check/CheckResults.h"
#include "host/history/HistoryStore.h"

namespace host {
namespace history {

// One record a result, all at `now`: a failure keeps the module's text and
// the code that it names ("Код ошибки: 12029."), where it names one.
std::vector<CheckRecord> ToRecords(const std::vector<CheckResult>& results,
                                   int64_t now);

// Gives every successful result the forecast from its readings of the last
// 30 days, and the mark of one that runs out within `within` seconds of
// `now` (none when `within` is negative).
bool AddForecasts(HistoryStore* store, int64_t now, int64_t within,
                  std::vector<CheckResult>* results, std::string* error);

}  // namespace history
}  // namespace host

// The run-out forecast: falls summed between readings, top-ups left out.
#include "host/history/Forecast.h"

#include <cmath>

namespace host {
namespace history {

Forecast MakeForecast(const std::vector<Reading>& readings, int64_t now) {
  Forecast forecast;
  const int64_t windowStart = now - kRateWindow;
  size_t first = 0;
  while (first < readings.size() && readings[first].time < windowStart) ++first;
  if (readings.size() - first < 2) return forecast;
  const Reading& last = readings.back();
  const int64_t span = last.time - readings[first].time;
  if (span < kShortestSpan) return forecast;

  // A top-up hides what was spent in its interval: that interval is left
  // out, its rise and its time.
  double spent = 0;
  int64_t spending = 0;
  for (size_t i = first + 1; i < readings.size(); ++i) {
    const double before = readings[i - 1].balance + readings[i - 1].overdraft;
    const double after = readings[i].balance + readings[i].overdraft;
    if (after > before) continue;
    spent += before - after;
    spending += readings[i].time - readings[i - 1].time;
  }
  if (spent <= 0 || spending <= 0) {
    forecast.kind = Forecast::kNoSpending;
    forecast.ratePerDay = 0;
    return forecast;
  }
  forecast.kind = Forecast::kRunsOut;
  forecast.ratePerDay = spent / (static_cast<double>(spending) / kDay);
  const double left = last.balance + last.overdraft;
  const double seconds = left <= 0 ? 0 : left / forecast.ratePerDay * kDay;
  forecast.runOut = last.time + static_cast<int64_t>(std::floor(seconds));
  return forecast;
}

const char* NoRunOutReason(Forecast::Kind kind) {
  return kind == Forecast::kNoSpending ? "no spending" : "not enough history";
}

int64_t DaysLeft(const Forecast& forecast, int64_t now) {
  return forecast.runOut <= now ? 0 : (forecast.runOut - now) / kDay;
}

std::string RunsOutMark(const Forecast& forecast, int64_t now) {
  if (forecast.runOut <= now) return "has run out";
  const int64_t days = DaysLeft(forecast, now);
  if (days == 0) return "runs out today";
  return "runs out in " + std::to_string(days) + (days == 1 ? " day" : " days");
}

}  // namespace history
}  // namespace host

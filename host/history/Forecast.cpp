// The run-out forecast: falls summed in kopecks between readings, top-ups
// and intervals that the clock ran backwards through left out.
#include "host/history/Forecast.h"

#include <cmath>
#include <limits>

namespace host {
namespace history {
namespace {

// Sums of kopecks and seconds over the readings: each term is below 2^65,
// and no vector holds 2^62 readings, so no sum comes near 2^127.
using Wide = __int128;

// A reading as the forecast counts it: balance plus overdraft in kopecks.
struct Money {
  int64_t time;
  int64_t kopecks;
};

bool IsAmount(double amount) {
  return std::isfinite(amount) && std::fabs(amount) <= kLargestAmount;
}

// An amount in whole kopecks: the roubles as they are, the rest rounded, so
// that no product beyond 2^53 loses a kopeck of a large amount.
int64_t Kopecks(double amount) {
  const double roubles = std::trunc(amount);
  return static_cast<int64_t>(roubles) * 100 + std::llround((amount - roubles) * 100);
}

// The readings of the window, in the order recorded, whose amounts are
// money; each amount rounded to whole kopecks on its own, so that float
// noise (10.0 + 0.3 against 10.1 + 0.2) is no change.
std::vector<Money> Countable(const std::vector<Reading>& readings, int64_t windowStart) {
  std::vector<Money> money;
  for (const Reading& r : readings) {
    if (r.time < windowStart || !IsAmount(r.balance) || !IsAmount(r.overdraft)) continue;
    money.push_back({r.time, Kopecks(r.balance) + Kopecks(r.overdraft)});
  }
  return money;
}

}  // namespace

Forecast MakeForecast(const std::vector<Reading>& readings, int64_t now) {
  Forecast forecast;
  const int64_t earliest = std::numeric_limits<int64_t>::min() + kRateWindow;
  const std::vector<Money> money =
      Countable(readings, now < earliest ? std::numeric_limits<int64_t>::min() : now - kRateWindow);
  if (money.size() < 2) return forecast;

  // A top-up hides what was spent in its interval: that interval is left
  // out, its rise and its time; so is one the clock went back through.
  Wide observed = 0, spent = 0, spending = 0;
  for (size_t i = 1; i < money.size(); ++i) {
    const Wide interval = Wide(money[i].time) - money[i - 1].time;
    if (interval <= 0) continue;
    observed += interval;
    const Wide change = Wide(money[i].kopecks) - money[i - 1].kopecks;
    if (change > 0) continue;
    spent -= change;
    spending += interval;
  }
  if (observed < kShortestSpan) return forecast;
  forecast.kind = Forecast::kNoSpending;
  if (spent == 0) return forecast;
  if (spending < kShortestSpan) {
    forecast.kind = Forecast::kNotEnoughHistory;
    return forecast;
  }
  forecast.ratePerDay = static_cast<double>(spent) * kDay / (100.0 * static_cast<double>(spending));

  const Money& last = money.back();
  int64_t lasts = 0;  // seconds
  if (last.kopecks > 0) {
    // In doubles, which hold every such product without overflow; only a
    // number of seconds within the horizon becomes an integer.
    const double seconds = static_cast<double>(last.kopecks) * static_cast<double>(spending) /
                           static_cast<double>(spent);
    if (!(seconds <= kHorizon)) return forecast;
    lasts = static_cast<int64_t>(std::floor(seconds));
  }
  if (__builtin_add_overflow(last.time, lasts, &forecast.runOut)) {
    forecast.runOut = 0;
    return forecast;
  }
  forecast.kind = Forecast::kRunsOut;
  return forecast;
}

const char* NoRunOutReason(Forecast::Kind kind) {
  return kind == Forecast::kNoSpending ? "no spending" : "not enough history";
}

int64_t DaysLeft(const Forecast& forecast, int64_t now) {
  const Wide left = Wide(forecast.runOut) - now;
  return left <= 0 ? 0 : static_cast<int64_t>(left / kDay);
}

bool RunsOutWithin(const Forecast& forecast, int64_t now, int64_t seconds) {
  return Wide(forecast.runOut) - now <= seconds;
}

std::string RunsOutMark(const Forecast& forecast, int64_t now) {
  if (forecast.runOut <= now) return "has run out";
  const int64_t days = DaysLeft(forecast, now);
  if (days == 0) return "runs out today";
  return "runs out in " + std::to_string(days) + (days == 1 ? " day" : " days");
}

}  // namespace history
}  // namespace host

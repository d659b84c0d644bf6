// The run-out forecast: falls summed in kopecks between readings, top-ups
// and intervals that the clock ran backwards through left out.
#include "host/history/Forecast.h"

#include <cmath>
#include <limits>

#include "host/output/Translation.h"
#include "host/output/Wording.h"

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

// A reading's balance plus overdraft in kopecks, each amount rounded on
// its own, so that float noise (10.0 + 0.3 against 10.1 + 0.2) is no
// change; false where an amount is no money.
bool ToMoney(const Reading& r, Money* money) {
  if (!IsAmount(r.balance) || !IsAmount(r.overdraft)) return false;
  *money = {r.time, Kopecks(r.balance) + Kopecks(r.overdraft)};
  return true;
}

// What the intervals between the readings counted add up to.
struct Sums {
  Wide observed = 0;  // seconds
  Wide spent = 0;     // kopecks that fell
  Wide spending = 0;  // seconds of the intervals in which they fell
};

// A top-up hides what was spent in its interval: that interval is left
// out, its rise and its time; so is one the clock went back through.
void AddInterval(const Money& before, const Money& after, Sums* sums) {
  const Wide interval = Wide(after.time) - before.time;
  if (interval <= 0) return;
  sums->observed += interval;
  const Wide change = Wide(after.kopecks) - before.kopecks;
  if (change > 0) return;
  sums->spent -= change;
  sums->spending += interval;
}

// The forecast from the sums and the last reading counted.
Forecast FromSums(const Sums& sums, const Money& last) {
  Forecast forecast;
  if (sums.observed < kShortestSpan) return forecast;
  forecast.kind = Forecast::kNoSpending;
  if (sums.spent == 0) return forecast;
  if (sums.spending < kShortestSpan) {
    forecast.kind = Forecast::kNotEnoughHistory;
    return forecast;
  }
  const double spent = static_cast<double>(sums.spent);
  const double spending = static_cast<double>(sums.spending);
  forecast.ratePerDay = spent * kDay / (100.0 * spending);
  int64_t lasts = 0;  // seconds
  if (last.kopecks > 0) {
    // In doubles, which hold every such product without overflow; only a
    // number of seconds within the horizon becomes an integer.
    const double seconds = static_cast<double>(last.kopecks) * spending / spent;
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

}  // namespace

Forecast MakeForecast(const std::vector<Reading>& readings, int64_t now) {
  const int64_t earliest = std::numeric_limits<int64_t>::min() + kRateWindow;
  const int64_t windowStart =
      now < earliest ? std::numeric_limits<int64_t>::min() : now - kRateWindow;
  Sums sums;
  Money last{0, 0};
  size_t counted = 0;
  for (const Reading& r : readings) {
    Money money;
    if (r.time < windowStart || !ToMoney(r, &money)) continue;
    if (counted++ > 0) AddInterval(last, money, &sums);
    last = money;
  }
  return counted < 2 ? Forecast() : FromSums(sums, last);
}

const char* NoRunOutReason(Forecast::Kind kind) {
  return kind == Forecast::kNoSpending ? N_("no spending") : N_("not enough history");
}

int64_t DaysLeft(const Forecast& forecast, int64_t now) {
  const Wide left = Wide(forecast.runOut) - now;
  return left <= 0 ? 0 : static_cast<int64_t>(left / kDay);
}

bool RunsOutWithin(const Forecast& forecast, int64_t now, int64_t seconds) {
  return Wide(forecast.runOut) - now <= seconds;
}

std::string RunsOutMark(const Forecast& forecast, int64_t now) {
  if (forecast.runOut <= now) return Translated("money has run out");
  const int64_t days = DaysLeft(forecast, now);
  if (days == 0) return Translated("money runs out today");
  return CountText(days, "money runs out in {count} day", "money runs out in {count} days");
}

}  // namespace history
}  // namespace host

// The forecast of when an account's money runs out, from its recorded
// readings: the spending rate per day over the last 30 days and the time at
// which balance plus overdraft reaches zero at that rate. Pure functions, no
// database: `vorn history`, check-all's --min-days and the chart share them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {
namespace history {

constexpr int64_t kDay = 24 * 60 * 60;
// The readings the rate is taken over: those of the last 30 days.
constexpr int64_t kRateWindow = 30 * kDay;
// Readings that span less than 20 hours give no rate: a few minutes or
// hours of a balance say nothing about a month. (Not a whole day: two daily
// runs of cron may be a second less than a day apart.)
constexpr int64_t kShortestSpan = 20 * 60 * 60;

// One successful check as recorded: when (Unix time, seconds, UTC) and what
// the module answered.
struct Reading {
  int64_t time = 0;
  double balance = 0;
  double overdraft = 0;
  std::string tariff;
};

struct Forecast {
  enum Kind {
    kRunsOut,            // ratePerDay > 0; runOut is when the money is gone
    kNoSpending,         // the readings never fell
    kNotEnoughHistory,   // fewer than two readings, or less than 20 hours apart
  };
  Kind kind = kNotEnoughHistory;
  double ratePerDay = 0;  // money spent per day (kRunsOut and kNoSpending)
  int64_t runOut = 0;     // Unix time; at or before the last reading when
                          // balance plus overdraft is already at zero or below
};

// The forecast from `readings` (in time order) as of `now`, over the
// readings of the last kRateWindow, which must span kShortestSpan: the
// rate is the sum of every fall of balance plus overdraft from one reading
// to the next, divided by the days between the readings that did not rise
// (a top-up and the time it spans are left out); the run-out time is the
// last reading's time plus the days its balance plus overdraft lasts at
// that rate.
Forecast MakeForecast(const std::vector<Reading>& readings, int64_t now);

// Why a forecast has no run-out date: "no spending" or "not enough history".
const char* NoRunOutReason(Forecast::Kind kind);

// Whole days from `now` until `runOut`, never below 0.
int64_t DaysLeft(const Forecast& forecast, int64_t now);

// The check-all status mark for an account that runs out within its
// --min-days: "runs out in 3 days", "runs out in 1 day", "runs out today",
// or "has run out".
std::string RunsOutMark(const Forecast& forecast, int64_t now);

}  // namespace history
}  // namespace host

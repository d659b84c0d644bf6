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
// Less than 20 hours of spending gives no rate: a few minutes or hours of a
// balance say nothing about a month. (Not a whole day: two daily runs of
// cron may be a second less than a day apart.)
constexpr int64_t kShortestSpan = 20 * 60 * 60;
// Money that lasts longer than this at its rate has no run-out date: so
// slow a fall is no spending to warn of.
constexpr int64_t kHorizon = 3653 * kDay;  // ten years
// Amounts beyond this (in either sign), or not finite, are no readings of
// money: the forecast leaves such a reading out. In kopecks, 1e17, so that
// the sum of two and their difference stay far inside 64 bits.
constexpr double kLargestAmount = 1e15;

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
    kNoSpending,         // the readings never fell, or so slowly that the
                         // money lasts beyond kHorizon
    kNotEnoughHistory,   // too few readings, or less than kShortestSpan of
                         // time to divide the spending by
  };
  Kind kind = kNotEnoughHistory;
  double ratePerDay = 0;  // money spent per day (kRunsOut and kNoSpending)
  int64_t runOut = 0;     // Unix time; at or before the last reading when
                          // balance plus overdraft is already at zero or below
};

// The forecast from `readings` in the order they were recorded, as of
// `now`, over those of the last kRateWindow. Amounts count in whole kopecks
// (a change of less than one is none). From one reading to the next, a
// fall of balance plus overdraft is money spent in that interval; an
// interval in which the money rose (a top-up), or whose length is zero or
// negative (the clock was set back), is left out, its change and its time.
// The rate is the money spent divided by the time of the intervals that
// count, which must reach kShortestSpan; the money of the last reading
// recorded lasts from its time at that rate.
Forecast MakeForecast(const std::vector<Reading>& readings, int64_t now);

// Why a forecast has no run-out date: "no spending" or "not enough history",
// in English, as JSON writes it (the table translates it).
const char* NoRunOutReason(Forecast::Kind kind);

// Whole days from `now` until `runOut`, never below 0.
int64_t DaysLeft(const Forecast& forecast, int64_t now);

// Whether the money runs out at most `seconds` after `now` (seconds >= 0).
bool RunsOutWithin(const Forecast& forecast, int64_t now, int64_t seconds);

// The check-all status mark for an account whose money runs out within
// its --min-days, in the chosen language: "money runs out in 3 days",
// "money runs out in 1 day", "money runs out today", or "money has run
// out".
std::string RunsOutMark(const Forecast& forecast, int64_t now);

}  // namespace history
}  // namespace host

// The run-out forecast on readings whose answer can be worked out by hand.
#include <gtest/gtest.h>

#include "host/history/Forecast.h"

namespace {

using host::history::Forecast;
using host::history::kDay;
using host::history::Reading;

constexpr int64_t kStart = 1798761600;  // 2027-01-01 00:00 UTC
constexpr int64_t kMinute = 60;

struct Point {
  int64_t at;  // seconds after kStart
  double balance;
  double overdraft;
};

struct ForecastCase {
  const char* name;
  std::vector<Point> points;
  int64_t now;  // seconds after kStart
  Forecast::Kind kind;
  double ratePerDay;
  int64_t runOut;  // seconds after kStart, for kRunsOut
};

void PrintTo(const ForecastCase& c, std::ostream* os) { *os << c.name; }

std::vector<Reading> Readings(const std::vector<Point>& points) {
  std::vector<Reading> readings;
  for (const Point& p : points)
    readings.push_back(Reading{kStart + p.at, p.balance, p.overdraft, "Тариф"});
  return readings;
}

// Daily readings of one balance from day `from` to day `to`.
std::vector<Point> Flat(int from, int to, double balance, double overdraft) {
  std::vector<Point> points;
  for (int day = from; day <= to; ++day) points.push_back({day * kDay, balance, overdraft});
  return points;
}

std::vector<Point> MonthlyCharge() {
  std::vector<Point> points = Flat(0, 9, 500, 100);
  const std::vector<Point> after = Flat(10, 30, 200, 100);
  points.insert(points.end(), after.begin(), after.end());
  return points;
}

std::vector<Point> OldHistoryThenSteady() {
  std::vector<Point> points = {{0, 1000, 0}};
  for (int day = 40; day <= 43; ++day) points.push_back({day * kDay, 440.0 - 10 * day, 0});
  return points;
}

const ForecastCase kCases[] = {
    // 30 spent in 3 days: 10 a day; the last 70 lasts 7 days more.
    {"steady", {{0, 100, 0}, {kDay, 90, 0}, {2 * kDay, 80, 0}, {3 * kDay, 70, 0}},
     3 * kDay, Forecast::kRunsOut, 10, 10 * kDay},
    // The overdraft is money too: 70 + 50 lasts 12 days at 10 a day.
    {"steadyWithOverdraft",
     {{0, 100, 50}, {kDay, 90, 50}, {2 * kDay, 80, 50}, {3 * kDay, 70, 50}},
     3 * kDay, Forecast::kRunsOut, 10, 15 * kDay},
    // The top-up of 100 on day 3 is neither income nor spending: its day is
    // left out, 30 spent in the other 3 days is 10 a day, and 170 lasts 17
    // days.
    {"topUpInTheMiddle",
     {{0, 100, 0}, {kDay, 90, 0}, {2 * kDay, 80, 0}, {3 * kDay, 180, 0}, {4 * kDay, 170, 0}},
     4 * kDay, Forecast::kRunsOut, 10, 21 * kDay},
    // Half-day readings, a top-up of 100 between two of them: 5 spent in
    // every other half day is 10 a day; 170 lasts 17 days.
    {"topUpBetweenHalfDays",
     {{0, 100, 0}, {kDay / 2, 95, 0}, {kDay, 90, 0}, {3 * kDay / 2, 85, 0}, {2 * kDay, 80, 0},
      {5 * kDay / 2, 175, 0}, {3 * kDay, 170, 0}},
     3 * kDay, Forecast::kRunsOut, 10, 20 * kDay},
    // A tariff of 300 charged once on day 10, nothing else in 30 days: 10 a
    // day; 200 + 100 overdraft lasts 30 days.
    {"monthlyCharge", MonthlyCharge(), 30 * kDay, Forecast::kRunsOut, 10, 60 * kDay},
    // The reading of day 0 is older than 30 days and its fall is not counted:
    // days 40 to 43 spend 10 a day; 10 left lasts one more day.
    {"onlyTheLast30Days", OldHistoryThenSteady(), 43 * kDay, Forecast::kRunsOut, 10,
     44 * kDay},
    // Already below zero: it ran out at the last reading.
    {"alreadyRunOut", {{0, 10, 0}, {kDay, -5, 0}}, kDay, Forecast::kRunsOut, 15, kDay},
    {"singleReading", {{0, 100, 0}}, 0, Forecast::kNotEnoughHistory, 0, 0},
    {"noReadings", {}, 0, Forecast::kNotEnoughHistory, 0, 0},
    {"minutesApart", {{0, 100, 0}, {5 * kMinute, 99, 0}, {10 * kMinute, 98, 0}},
     10 * kMinute, Forecast::kNotEnoughHistory, 0, 0},
    {"hoursApart", {{0, 100, 0}, {6 * 3600, 97, 0}, {12 * 3600, 94, 0}, {19 * 3600, 90, 0}},
     19 * 3600, Forecast::kNotEnoughHistory, 0, 0},
    // Two daily runs of cron a second less than a day apart are enough.
    {"dailyRunsASecondShort", {{0, 100, 0}, {kDay - 1, 90, 0}}, kDay - 1,
     Forecast::kRunsOut, 10.0 * kDay / (kDay - 1), kDay - 1 + 9 * (kDay - 1)},
    // Two readings a day apart but both older than 30 days.
    {"allOlderThan30Days", {{0, 100, 0}, {kDay, 90, 0}}, 40 * kDay,
     Forecast::kNotEnoughHistory, 0, 0},
    {"risingBalance", {{0, 100, 0}, {kDay, 110, 0}, {2 * kDay, 120, 0}}, 2 * kDay,
     Forecast::kNoSpending, 0, 0},
    {"unchangedBalance", Flat(0, 5, 42, 0), 5 * kDay, Forecast::kNoSpending, 0, 0},
};

class ForecastTable : public ::testing::TestWithParam<ForecastCase> {};

TEST_P(ForecastTable, GivesTheRateAndRunOutWorkedOutByHand) {
  const ForecastCase& c = GetParam();
  const Forecast f = host::history::MakeForecast(Readings(c.points), kStart + c.now);
  ASSERT_EQ(f.kind, c.kind);
  EXPECT_DOUBLE_EQ(f.ratePerDay, c.ratePerDay);
  if (c.kind == Forecast::kRunsOut) {
    EXPECT_EQ(f.runOut, kStart + c.runOut);
  }
}

INSTANTIATE_TEST_SUITE_P(Forecast, ForecastTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MarkCase {
  int64_t runOutIn;  // seconds from now
  const char* mark;
  int64_t daysLeft;
};

TEST(RunsOutMark, CountsWholeDaysLeft) {
  const MarkCase cases[] = {
      {3 * kDay + 5, "runs out in 3 days", 3}, {kDay, "runs out in 1 day", 1},
      {kDay - 1, "runs out today", 0},        {0, "has run out", 0},
      {-kDay, "has run out", 0},
  };
  for (const MarkCase& c : cases) {
    Forecast f;
    f.kind = Forecast::kRunsOut;
    f.runOut = kStart + c.runOutIn;
    EXPECT_EQ(host::history::RunsOutMark(f, kStart), c.mark) << c.runOutIn;
    EXPECT_EQ(host::history::DaysLeft(f, kStart), c.daysLeft) << c.runOutIn;
  }
}

}  // namespace

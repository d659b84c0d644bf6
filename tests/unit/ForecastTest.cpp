// The run-out forecast on readings whose answer can be worked out by hand.
#include <gtest/gtest.h>

#include <limits>

#include "host/history/Forecast.h"

namespace {

using host::history::Forecast;
using host::history::kDay;
using host::history::Reading;

constexpr int64_t kStart = 1798761600;  // 2027-01-01 00:00 UTC
constexpr int64_t kMinute = 60;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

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
    // The same 10.30 each day, summed in doubles as 10.3 or 10.299999999999999:
    // no kopeck was spent.
    {"floatNoise", {{0, 10.0, 0.3}, {kDay, 10.1, 0.2}, {2 * kDay, 10.2, 0.1}, {3 * kDay, 10.0, 0.3}},
     3 * kDay, Forecast::kNoSpending, 0, 0},
    // Less than a kopeck a day is no change either.
    {"belowAKopeck", {{0, 50.001, 0}, {kDay, 50.004, 0}, {2 * kDay, 49.998, 0}}, 2 * kDay,
     Forecast::kNoSpending, 0, 0},
    // 1 spent in the first minute, then a top-up a day later: the rate
    // would be divided by one minute of spending, less than 20 hours.
    {"shortFallThenTopUp", {{0, 1000, 0}, {kMinute, 999, 0}, {kDay, 1500, 0}}, kDay,
     Forecast::kNotEnoughHistory, 0, 0},
    // The clock set back a day and a half after day 3: the interval it went
    // back through is left out, its fall of 5 too. 40 spent in the four
    // days that count is 10 a day; the last reading recorded (55, at day
    // 2.5) lasts 5.5 days.
    {"clockSetBack",
     {{0, 100, 0}, {kDay, 90, 0}, {2 * kDay, 80, 0}, {3 * kDay, 70, 0}, {3 * kDay / 2, 65, 0},
      {5 * kDay / 2, 55, 0}},
     3 * kDay, Forecast::kRunsOut, 10, 8 * kDay},
    // Two checks in the same second: their interval has no length, and its
    // fall of 10 is left out; 20 in two days is 10 a day, 70 lasts 7 days.
    {"sameSecond", {{0, 100, 0}, {kDay, 90, 0}, {kDay, 80, 0}, {2 * kDay, 70, 0}}, 2 * kDay,
     Forecast::kRunsOut, 10, 9 * kDay},
    // One kopeck in 10 days: 999.99 would last 2,700 years.
    {"rateNearZero", {{0, 1000, 0}, {10 * kDay, 999.99, 0}}, 10 * kDay, Forecast::kNoSpending,
     0.001, 0},
    // 1 a day: 3,652 lasts 3,652 days, within ten years (3,653 days); 3,654
    // does not.
    {"justWithinTenYears", {{0, 3653, 0}, {kDay, 3652, 0}}, kDay, Forecast::kRunsOut, 1,
     3653 * kDay},
    {"justBeyondTenYears", {{0, 3655, 0}, {kDay, 3654, 0}}, kDay, Forecast::kNoSpending, 1, 0},
    // 10 a day from 1e15: every kopeck counted, and no date within ten years.
    {"hugeBalance", {{0, 1e15, 0}, {kDay, 1e15 - 10, 0}, {2 * kDay, 1e15 - 20, 0}}, 2 * kDay,
     Forecast::kNoSpending, 10, 0},
    // Amounts that are not finite or beyond 1e15 are no money: those
    // readings are left out. 30 spent in 4 days is 7.5 a day; 70 lasts
    // 9 1/3 days.
    {"amountsThatAreNoMoney",
     {{0, 100, 0}, {kDay, 90, 0}, {2 * kDay, kInfinity, 0}, {5 * kDay / 2, 50, kNaN},
      {3 * kDay, 80, 0}, {7 * kDay / 2, 2e15, 0}, {4 * kDay, 70, 0}},
     4 * kDay, Forecast::kRunsOut, 7.5, 4 * kDay + 28 * kDay / 3},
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

// Times and amounts at the ends of their ranges. Nothing may overflow (the
// asan variant runs these under UBSan, where an overflow fails the test);
// what no date can hold has none.
TEST(ForecastEdges, NothingOverflows) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // From 1e15 + 1e15 to their negatives over all of time: gone at the last.
  Forecast f = host::history::MakeForecast({{kMin, 1e15, 1e15, ""}, {kMax, -1e15, -1e15, ""}}, kMin);
  ASSERT_EQ(f.kind, Forecast::kRunsOut);
  EXPECT_EQ(f.runOut, kMax);
  EXPECT_EQ(host::history::DaysLeft(f, kMin),
            static_cast<int64_t>(std::numeric_limits<uint64_t>::max() / kDay));
  EXPECT_FALSE(host::history::RunsOutWithin(f, kMin, kMax));
  EXPECT_TRUE(host::history::RunsOutWithin(f, kMax, 0));

  // 10 a day, and 90 left five seconds before the end of time.
  f = host::history::MakeForecast({{kMax - 2 * kDay, 100, 0, ""}, {kMax - 5, 90, 0, ""}}, kMax);
  EXPECT_EQ(f.kind, Forecast::kNoSpending);

  // Now at the first second: the window starts there, and the money lasts
  // 9 days after the second reading.
  f = host::history::MakeForecast({{kMin, 100, 0, ""}, {kMin + kDay, 90, 0, ""}}, kMin);
  ASSERT_EQ(f.kind, Forecast::kRunsOut);
  EXPECT_EQ(f.runOut, kMin + 10 * kDay);
  EXPECT_EQ(host::history::DaysLeft(f, kMin), 10);
  EXPECT_EQ(host::history::DaysLeft(f, kMax), 0);
  EXPECT_TRUE(host::history::RunsOutWithin(f, kMin, 10 * kDay));
  EXPECT_FALSE(host::history::RunsOutWithin(f, kMin, 10 * kDay - 1));
  EXPECT_TRUE(host::history::RunsOutWithin(f, kMax, 0));
  EXPECT_EQ(host::history::RunsOutMark(f, kMax), "money has run out");
}

struct MarkCase {
  int64_t runOutIn;  // seconds from now
  const char* mark;
  int64_t daysLeft;
};

TEST(RunsOutMark, CountsWholeDaysLeft) {
  const MarkCase cases[] = {
      {3 * kDay + 5, "money runs out in 3 days", 3}, {kDay, "money runs out in 1 day", 1},
      {kDay - 1, "money runs out today", 0},        {0, "money has run out", 0},
      {-kDay, "money has run out", 0},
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

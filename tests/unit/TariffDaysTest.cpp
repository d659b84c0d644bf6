// Day counts from the card information's dates.
#include <gtest/gtest.h>

#include "billing/TariffDays.h"
#include "platform/fake/FakePlatform.h"

namespace {

// Checks how date texts are split into the fields of a SystemTime, and how two such dates and the
// scripted clock become day counts. Each half is a table run through one parameterized test. The
// clock and the record of calls belong to the fake platform and outlast a test, so fake::Reset
// comes before the script is filled or calls are counted.
struct DateCase {
  const char* text;
  uint16_t year, month, day, hour, minute, second;
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside the
// struct.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.text; }

class DateText : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateText, FillsTheFieldsByPosition) {
  platform::SystemTime time{};
  // Start values that no row expects to change: the parser must leave the weekday and the
  // milliseconds alone.
  time.wDayOfWeek = 6;
  time.wMilliseconds = 999;
  ParseDateTime(GetParam().text, time);
  const DateCase& c = GetParam();
  EXPECT_EQ(time.wYear, c.year);
  EXPECT_EQ(time.wMonth, c.month);
  EXPECT_EQ(time.wDay, c.day);
  EXPECT_EQ(time.wHour, c.hour);
  EXPECT_EQ(time.wMinute, c.minute);
  EXPECT_EQ(time.wSecond, c.second);
  EXPECT_EQ(time.wDayOfWeek, 6);
  EXPECT_EQ(time.wMilliseconds, 999);
}

// The separators are not checked, so "T" does as well as a blank. Fields that are missing or not
// numeric become 0. Hexadecimal is accepted as in ParseIntOrZero: $7DB = 7*256 + 13*16 + 11 =
// 2011.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateText,
    ::testing::Values(DateCase{"2011-05-12 10:20:30", 2011, 5, 12, 10, 20, 30},
                      DateCase{"2011-05-12T10:20:30", 2011, 5, 12, 10, 20, 30},
                      DateCase{"2011-05-12T10:20:30.000+04:00", 2011, 5, 12, 10, 20, 30},
                      DateCase{"2011-05-12", 2011, 5, 12, 0, 0, 0},
                      DateCase{"2011-5", 2011, 5, 0, 0, 0, 0},
                      DateCase{"", 0, 0, 0, 0, 0, 0},
                      DateCase{"20x1-05-12", 0, 5, 12, 0, 0, 0},
                      DateCase{"$7DB-05-12", 2011, 5, 12, 0, 0, 0}));

struct CountCase {
  const char* name;
  const char* registration;
  const char* change;
  int32_t days, daysLeft;  // -1 where nothing is written
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class TariffDayCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(TariffDayCount, CountsWholeDaysTowardZero) {
  fake::Reset();
  // The third field is the weekday, so the 1 behind it is the day of the month.
  fake::Script().now = {2011, 2, 0, 1, 12, 0, 0, 0};  // 2011-02-01 12:00
  int32_t days = -1, daysLeft = -1;
  CountTariffDays(GetParam().registration, GetParam().change, days, daysLeft);
  EXPECT_EQ(days, GetParam().days);
  EXPECT_EQ(daysLeft, GetParam().daysLeft);
}

// Fractions are dropped toward zero: 36 hours ahead are 1.5 days and give 1, and 36 hours past
// give -1, not -2. A year of 0 counts as no date, and one unusable date stops both counts.
INSTANTIATE_TEST_SUITE_P(
    Dates, TariffDayCount,
    ::testing::Values(
        CountCase{"month", "2011-01-01 00:00:00", "2011-02-01 12:00:00", 31, 0},
        CountCase{"past36h", "2011-01-01", "2011-01-31 00:00:00", 30, -1},
        CountCase{"ahead36h", "2011-01-01", "2011-02-03 00:00:00", 33, 1},
        CountCase{"noRegistration", "", "2011-02-03 00:00:00", -1, -1},
        CountCase{"yearZero", "0000-01-01", "2011-02-03 00:00:00", -1, -1},
        CountCase{"noChange", "2011-01-01", "", -1, -1},
        CountCase{"monthThirteen", "2011-13-01", "2011-02-03", -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TariffDays, AskTheClockOnlyWhenBothYearsAreSet) {
  fake::Reset();
  int32_t days = -1, daysLeft = -1;
  CountTariffDays("", "2011-01-01", days, daysLeft);
  // Calls add up from the Reset on, so this check has to come before the second count.
  EXPECT_TRUE(fake::CallsStartingWith("GetLocalTime").empty());
  CountTariffDays("2011-01-01", "2011-01-02", days, daysLeft);
  EXPECT_EQ(fake::CallsStartingWith("GetLocalTime").size(), 1u);
}

}  // namespace

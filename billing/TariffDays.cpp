#include "billing/TariffDays.h"

#include "text/StringHelpers.h"

namespace {

// The piece at 1-based positions [first, first + count), cut at the end.
uint16_t FieldAt(const Text& text, size_t first, size_t count) {
  return static_cast<uint16_t>(ParseIntOrZero(text.Substring(first - 1, count)));
}

// Truncation toward zero to a signed 32-bit integer; values outside that
// range (dates the conversion rejected) give no count.
bool WholeDays(double days, int32_t& result) {
  if (!(days > -2147483648.0 && days < 2147483648.0)) return false;
  result = static_cast<int32_t>(days);
  return true;
}

}  // namespace

void ParseDateTime(const Text& text, platform::SystemTime& time) {
  time.wYear = FieldAt(text, 1, 4);
  time.wMonth = FieldAt(text, 6, 2);
  time.wDay = FieldAt(text, 9, 2);
  time.wHour = FieldAt(text, 12, 2);
  time.wMinute = FieldAt(text, 15, 2);
  time.wSecond = FieldAt(text, 18, 2);
}

void CountTariffDays(const Text& registration, const Text& change,
                     int32_t& tariffDays, int32_t& tariffDaysLeft) {
  platform::SystemTime registered{}, changed{}, now{};
  ParseDateTime(registration, registered);
  ParseDateTime(change, changed);
  if (registered.wYear == 0 || changed.wYear == 0) return;
  platform::GetLocalTime(&now);
  double changeDate = 0, registrationDate = 0, nowDate = 0;
  // A date the conversion rejects leaves both counts as they were.
  if (!platform::SystemTimeToVariantTime(&changed, &changeDate) ||
      !platform::SystemTimeToVariantTime(&registered, &registrationDate) ||
      !platform::SystemTimeToVariantTime(&now, &nowDate))
    return;
  int32_t days = 0, daysLeft = 0;
  if (!WholeDays(changeDate - registrationDate, days) ||
      !WholeDays(changeDate - nowDate, daysLeft))
    return;
  tariffDays = days;
  tariffDaysLeft = daysLeft;
}

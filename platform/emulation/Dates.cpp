// Automation dates as oleaut32 makes them, by arithmetic.
//
// Users: platform/fake/ and platform/linux/; the DLL asks oleaut32
// (platform/windows/Clock.cpp).
#include "platform/platform.h"

namespace platform {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long DaysFromCivil(long year, unsigned month, unsigned day) {
  year -= month <= 2;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<long>(dayOfEra) - 719468;
}

}  // namespace

// Accepts what the real conversion accepts for the dates the module meets:
// years 100 to 9999, months 1 to 12, days 1 to 31, a valid time of day.
bool SystemTimeToVariantTime(const SystemTime* time, double* variantTime) {
  if (time->wYear < 100 || time->wYear > 9999 || time->wMonth < 1 ||
      time->wMonth > 12 || time->wDay < 1 || time->wDay > 31 ||
      time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59)
    return false;
  const long days = DaysFromCivil(time->wYear, time->wMonth, time->wDay) -
                    DaysFromCivil(1899, 12, 30);
  const double fraction =
      (time->wHour * 3600.0 + time->wMinute * 60.0 + time->wSecond) / 86400.0;
  *variantTime = static_cast<double>(days) + fraction;
  return true;
}

}  // namespace platform

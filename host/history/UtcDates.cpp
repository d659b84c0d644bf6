// Dates in UTC through the C library's calendar.
#include "host/history/UtcDates.h"

#include <ctime>

namespace host {
namespace {

// Converts Unix seconds to UTC text through one shared formatter, and civil dates to day counts
// and back by way of each day's midnight.
constexpr int64_t kDay = 86400;

// The time in UTC, in `format` for strftime; kNoDate where it has none.
std::string Formatted(int64_t time, const char* format) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm parts;
  char text[32];
  // gmtime_r gives null when the year overflows tm_year, and strftime gives 0 when the text
  // outgrows the buffer, whose contents are then unspecified; the ISO form of a four-digit year
  // takes 21 bytes with its terminator.
  if (gmtime_r(&t, &parts) == nullptr || std::strftime(text, sizeof text, format, &parts) == 0)
    return kNoDate;
  return text;
}

}  // namespace

std::string UtcDate(int64_t time) { return Formatted(time, "%Y-%m-%d"); }
std::string UtcDateTime(int64_t time) { return Formatted(time, "%Y-%m-%d %H:%M"); }
std::string UtcIsoTime(int64_t time) { return Formatted(time, "%Y-%m-%dT%H:%M:%SZ"); }

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  std::tm parts = {};
  parts.tm_year = static_cast<int>(year - 1900);
  parts.tm_mon = static_cast<int>(month) - 1;
  parts.tm_mday = static_cast<int>(day);
  // Midnight UTC is a whole multiple of kDay, so the division is exact before 1970 too: 1969-12-31
  // gives -86400 / 86400 = -1.
  return static_cast<int64_t>(timegm(&parts)) / kDay;
}

void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
  const std::time_t t = static_cast<std::time_t>(days * kDay);
  std::tm parts = {};
  gmtime_r(&t, &parts);
  *year = parts.tm_year + 1900;
  *month = static_cast<unsigned>(parts.tm_mon + 1);
  *day = static_cast<unsigned>(parts.tm_mday);
}

}  // namespace host

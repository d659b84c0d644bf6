// Dates in UTC, as the history's table, JSON and chart write them, through
// the C library's calendar (gmtime_r, timegm, strftime). Linux build only.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// What the dates below give for a time beyond the C library's calendar.
constexpr char kNoDate[] = "-";

// A Unix time in UTC: "2026-12-24"; with the time of day,
// "2026-12-24 13:05"; in ISO 8601, "2026-12-24T13:05:00Z".
std::string UtcDate(int64_t time);
std::string UtcDateTime(int64_t time);
std::string UtcIsoTime(int64_t time);

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar), and
// back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day);

}  // namespace host

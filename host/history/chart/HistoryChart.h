// The balance history as an SVG chart: one panel an account, stacked, each
// with its readings (as many as its pixel columns can show), its top-ups as
// steps, the forecast to the day the money runs out, and the line at which
// it is gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A reading whose balance is not finite or beyond 1e15 in either sign, or
// whose time is before 1970 or after 9999, is left out.
struct ChartReading {
  int64_t time;    // Unix seconds, UTC
  double balance;
};

struct ChartSeries {
  std::string login;   // UTF-8
  std::string tariff;  // UTF-8, may be Cyrillic
  double overdraft = 0;  // none drawn where it is no amount, as above
  // In the order recorded: drawn in time order, the last one recorded in
  // the summary and at the start of the forecast.
  std::vector<ChartReading> readings;
  // The forecast: spending ratePerDay a day from the last reading
  // recorded, the balance reaches -overdraft at runOutTime (Unix seconds).
  bool hasForecast = false;
  double ratePerDay = 0;
  int64_t runOutTime = 0;
};

// The chart of the accounts, drawn at `now` (Unix seconds), as a complete
// SVG document in UTF-8. Each panel is a <g class="account"> whose data-*
// attributes give its plot area in pixels and the time and balance ranges
// mapped onto it, linearly: data-plot-left/right at data-time-min/max,
// data-plot-bottom/top at data-balance-min/max.
std::string DrawHistoryChart(const std::vector<ChartSeries>& accounts, int64_t now);

}  // namespace host

// The axes of the history chart: round amounts and calendar ticks.
#include "host/history/chart/ChartAxes.h"

#include <cmath>

#include "host/history/UtcDates.h"

namespace host {
namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 24 * kHour;
// 1970-01-05, the first Monday of Unix time, in days.
constexpr int64_t kFirstMonday = 4;
// The room between two time labels, in pixels.
constexpr double kLabelGap = 24;

int64_t CeilTo(int64_t value, int64_t step, int64_t offset) {
  const int64_t shifted = value - offset;
  int64_t q = shifted / step;
  if (q * step < shifted) ++q;
  return q * step + offset;
}

// Ticks every `step` seconds from `offset` on (hours, days, weeks).
std::vector<int64_t> EveryStep(int64_t from, int64_t to, int64_t step, int64_t offset) {
  std::vector<int64_t> times;
  for (int64_t t = CeilTo(from, step, offset); t <= to; t += step) times.push_back(t);
  return times;
}

// Ticks on the first day of every `months`-th month (January first).
std::vector<int64_t> EveryMonths(int64_t from, int64_t to, unsigned months) {
  int64_t year;
  unsigned month, day;
  CivilFromDays(from / kDay - (from % kDay < 0), &year, &month, &day);
  int64_t index = year * 12 + (month - 1);
  index -= ((index % months) + months) % months;
  std::vector<int64_t> times;
  for (;; index += months) {
    const int64_t y = index >= 0 ? index / 12 : -((-index + 11) / 12);
    const unsigned m = static_cast<unsigned>(index - y * 12 + 1);
    const int64_t t = DaysFromCivil(y, m, 1) * kDay;
    if (t > to) break;
    if (t >= from) times.push_back(t);
  }
  return times;
}

}  // namespace

AmountTicks RoundAmounts(double min, double max, int count) {
  if (max - min < 1e-9 * std::fmax(1.0, std::fabs(max))) {
    const double half = std::fmax(1.0, std::fabs(max) * 0.1);
    min -= half;
    max += half;
  }
  const double rough = (max - min) / count;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = 10 * power;
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) {
      step = factor * power;
      break;
    }
  }
  const int decimals = static_cast<int>(std::fmax(0.0, -std::floor(std::log10(step) + 1e-9)));
  return {std::floor(min / step) * step, std::ceil(max / step) * step, step, decimals};
}

TimeTicks CalendarTicks(int64_t from, int64_t to, double pixels, double dateWidth,
                        double dateTimeWidth) {
  // Whether ticks `step` seconds apart (at least that many) fit; tested
  // before the ticks are made, so that a long range never makes millions.
  const auto fits = [&](double step, double width) {
    return (static_cast<double>(to - from) / step + 1) * (width + kLabelGap) <= pixels;
  };
  for (int64_t hours : {1, 2, 3, 6, 12}) {
    if (fits(hours * kHour, dateTimeWidth))
      return {EveryStep(from, to, hours * kHour, 0), true};
  }
  for (int64_t days : {1, 2, 7, 14}) {
    if (fits(days * kDay, dateWidth))
      return {EveryStep(from, to, days * kDay, days >= 7 ? kFirstMonday * kDay : 0), false};
  }
  // Months are 28 days or more.
  for (unsigned months : {1, 2, 3, 6, 12, 24, 60, 120, 600, 1200, 6000}) {
    if (fits(months * 28.0 * kDay, dateWidth)) return {EveryMonths(from, to, months), false};
  }
  return {{}, false};
}

}  // namespace host

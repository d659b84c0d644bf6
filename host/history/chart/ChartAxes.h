// The axes of the history chart: a linear map from data to pixels, round
// amounts for the balance axis and calendar ticks (UTC) for the time axis.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// Maps [from, to] of the data onto [pixelFrom, pixelTo].
struct LinearScale {
  double from, to;
  double pixelFrom, pixelTo;
  double At(double value) const {
    return pixelFrom + (value - from) * (pixelTo - pixelFrom) / (to - from);
  }
};

// Round amounts from `low` to `high` a `step` apart, written with
// `decimals` digits after the point; low and high enclose the data.
struct AmountTicks {
  double low, high, step;
  int decimals;
};

// About `count` steps of 1, 2 or 5 times a power of ten that enclose
// [min, max]; a range without width is widened around its value first.
AmountTicks RoundAmounts(double min, double max, int count);

// The times of the ticks between from and to (Unix seconds): whole hours,
// UTC midnights, Mondays or first days of months, as many as fit into
// `pixels` with labels `labelWidth` wide; withTime says whether their
// labels need the time of day (steps shorter than a day).
struct TimeTicks {
  std::vector<int64_t> times;
  bool withTime;
};

TimeTicks CalendarTicks(int64_t from, int64_t to, double pixels, double dateWidth,
                        double dateTimeWidth);

}  // namespace host

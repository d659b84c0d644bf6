// Wall-clock and process CPU time, in seconds, from the system's own
// clocks (bench/windows/Timing.cpp, bench/linux/Timing.cpp).
#pragma once

namespace bench {

// A monotonic wall clock.
double Now();

struct CpuTimes {
  double user = 0, system = 0;
};

// User and kernel time of the whole process so far.
CpuTimes ProcessCpu();

}  // namespace bench

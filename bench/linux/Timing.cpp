// The bench's clocks on Linux: CLOCK_MONOTONIC and getrusage.
#include "bench/Timing.h"

#include <sys/resource.h>
#include <time.h>

namespace bench {

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

CpuTimes ProcessCpu() {
  rusage usage;
  CpuTimes t;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return t;
  t.user = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
  t.system = double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
  return t;
}

}  // namespace bench

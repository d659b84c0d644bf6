// The bench's clocks on Windows: the performance counter and
// GetProcessTimes.
#include "bench/Timing.h"

#include <windows.h>

namespace bench {

// Gives wall time and process CPU time in seconds. The counter's frequency is fixed while the
// system runs, so it is queried once.
double Now() {
  static const LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) / double(frequency.QuadPart);
}

CpuTimes ProcessCpu() {
  FILETIME created, exited, kernel, user;
  CpuTimes t;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return t;
  auto seconds = [](const FILETIME& f) {
    // A FILETIME counts units of 100 ns in two 32-bit halves: high 0 and low 25,000,000 give 2.5
    // seconds.
    return double((ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7;
  };
  t.user = seconds(user);
  t.system = seconds(kernel);
  return t;
}

}  // namespace bench

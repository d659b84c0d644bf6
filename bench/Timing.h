// Wall-clock and process CPU time, in seconds.
#pragma once

#include <windows.h>

namespace bench {

// A monotonic wall clock.
inline double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) / double(frequency.QuadPart);
}

struct CpuTimes {
  double user = 0, system = 0;
};

// User and kernel time of the whole process so far.
inline CpuTimes ProcessCpu() {
  FILETIME created, exited, kernel, user;
  CpuTimes t;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return t;
  auto seconds = [](const FILETIME& f) {
    return double((ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7;
  };
  t.user = seconds(user);
  t.system = seconds(kernel);
  return t;
}

}  // namespace bench

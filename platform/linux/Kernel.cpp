// The last-error code and the tick count on POSIX. The code-page
// conversions are platform/emulation/CodePages.cpp's.
#include <time.h>

#include "platform/platform.h"

namespace {

// Per thread, as on Windows. A plain integer, so that nothing has to be
// torn down when a thread ends or the library is unloaded.
thread_local uint32_t t_lastError = 0;

}  // namespace

namespace platform {

uint32_t GetLastError() { return t_lastError; }

void SetLastError(uint32_t code) { t_lastError = code; }

// Milliseconds of the monotonic clock, which no change of the wall clock
// moves, wrapping at 2^32 as Windows' count does.
uint32_t GetTickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

}  // namespace platform

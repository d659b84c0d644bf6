// The local clock on POSIX. Automation dates are
// platform/emulation/Dates.cpp's.
#include <sys/time.h>
#include <time.h>

#include "platform/platform.h"

namespace platform {

// The local time of the process's time zone (TZ), to the millisecond;
// localtime_r keeps no state that another thread could change.
void GetLocalTime(SystemTime* now) {
  timeval clock;
  gettimeofday(&clock, nullptr);
  tm local;
  const time_t seconds = clock.tv_sec;
  if (!localtime_r(&seconds, &local)) {
    *now = SystemTime{};  // year 0: no date can be computed from it
    return;
  }
  now->wYear = static_cast<uint16_t>(local.tm_year + 1900);
  now->wMonth = static_cast<uint16_t>(local.tm_mon + 1);
  now->wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
  now->wDay = static_cast<uint16_t>(local.tm_mday);
  now->wHour = static_cast<uint16_t>(local.tm_hour);
  now->wMinute = static_cast<uint16_t>(local.tm_min);
  now->wSecond = static_cast<uint16_t>(local.tm_sec);
  now->wMilliseconds = static_cast<uint16_t>(clock.tv_usec / 1000);
}

}  // namespace platform

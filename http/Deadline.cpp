// The time limit of one balance check, on the platform's tick count.
#include "http/Deadline.h"

#include "http/HttpExchange.h"

namespace {

// Never 0, which the platform would read as no time-out at all: callers
// pass what remains only while some does.
uint32_t StepTimeoutMs(uint32_t remaining) {
  return remaining < SessionTimeoutMs ? remaining : SessionTimeoutMs;
}

}  // namespace

uint32_t RemainingMs(const TDeadline& deadline) {
  const uint32_t passed = platform::GetTickCount() - deadline.StartTick;
  return passed < CheckTimeLimitMs ? CheckTimeLimitMs - passed : 0;
}

TDeadline StartDeadline() { return {platform::GetTickCount()}; }

bool TimeLeft(const TDeadline& deadline) {
  return RemainingMs(deadline) > 0 || FailWith(platform::ERROR_INTERNET_TIMEOUT);
}

bool BoundSendWaits(platform::InetHandle request, const TDeadline& deadline) {
  const uint32_t remaining = RemainingMs(deadline);
  if (remaining == 0) return FailWith(platform::ERROR_INTERNET_TIMEOUT);
  const uint32_t timeout = StepTimeoutMs(remaining);
  platform::InternetSetOptionA(request, platform::INTERNET_OPTION_CONNECT_TIMEOUT, timeout);
  platform::InternetSetOptionA(request, platform::INTERNET_OPTION_RECEIVE_TIMEOUT, timeout);
  platform::InternetSetOptionA(request, platform::INTERNET_OPTION_SEND_TIMEOUT, timeout);
  return true;
}

bool BoundReceiveWait(platform::InetHandle request, const TDeadline& deadline) {
  const uint32_t remaining = RemainingMs(deadline);
  if (remaining == 0) return FailWith(platform::ERROR_INTERNET_TIMEOUT);
  platform::InternetSetOptionA(request, platform::INTERNET_OPTION_RECEIVE_TIMEOUT,
                               StepTimeoutMs(remaining));
  return true;
}

// The host's own work on a thread of its own: a Linux process has no
// thread pool that a library and its host share.
#include "tests/e2e/HostWork.h"

#include <chrono>
#include <future>
#include <thread>

namespace host_work {

bool StartsWithin(unsigned ms) {
  std::promise<void> began;
  std::future<void> seen = began.get_future();
  std::thread work([&began] { began.set_value(); });
  const bool inTime = seen.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
  work.join();
  return inTime;
}

}  // namespace host_work

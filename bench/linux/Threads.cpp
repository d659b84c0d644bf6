// Threads that start together on Linux: std::thread, with a condition
// variable as the gate.
#include "bench/Threads.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace bench {

bool RunTogether(int count, void (*start)(void*), void (*work)(void*), void* argument) {
  std::mutex lock;
  std::condition_variable opened;
  bool open = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t) {
    try {
      threads.emplace_back([&] {
        {
          std::unique_lock<std::mutex> held(lock);
          opened.wait(held, [&] { return open; });
        }
        work(argument);
      });
    } catch (const std::system_error&) {
      break;  // no more threads to be had
    }
  }
  start(argument);
  {
    std::lock_guard<std::mutex> held(lock);
    open = true;
  }
  opened.notify_all();
  for (std::thread& thread : threads) thread.join();
  return int(threads.size()) == count;
}

}  // namespace bench

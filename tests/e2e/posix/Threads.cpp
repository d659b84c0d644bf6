// Threads on Linux: std::thread.
#include "tests/e2e/Threads.h"

#include <system_error>
#include <thread>
#include <vector>

namespace e2e {

bool RunOnThreads(int count, void (*body)(int index, void* context), void* context) {
  std::vector<std::thread> threads;
  bool all = true;
  for (int i = 0; i < count; ++i) {
    // A thread that cannot be started throws; the loop still tries the remaining indexes.
    try {
      threads.emplace_back(body, i, context);
    } catch (const std::system_error&) {
      all = false;
    }
  }
  // Needed before the vector goes: destroying a joinable std::thread ends the program.
  for (std::thread& thread : threads) thread.join();
  return all;
}

}  // namespace e2e

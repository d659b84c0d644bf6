// Implementation of the threads seam for Linux: POSIX threads.
#include "host/check/Threads.h"

#include <pthread.h>

#include <vector>

namespace host {
namespace {

// Runs one function on the calling thread and up to count - 1 new ones, sharing one context, and
// returns once all finish.
struct Task {
  void (*work)(void*);
  void* context;
};

void* Start(void* task) {
  const Task* t = static_cast<const Task*>(task);
  t->work(t->context);
  return nullptr;
}

}  // namespace

void RunOnThreads(unsigned count, void (*work)(void*), void* context) {
  Task task{work, context};
  std::vector<pthread_t> started;
  // From 1, as the caller also works: count 4 starts three threads; 0 or 1, none.
  for (unsigned i = 1; i < count; ++i) {
    pthread_t thread;
    // A failed start only means fewer runs of work.
    if (pthread_create(&thread, nullptr, Start, &task) == 0)
      started.push_back(thread);
  }
  work(context);
  // The threads read task from this stack frame, so they must end before it does.
  for (pthread_t thread : started) pthread_join(thread, nullptr);
}

}  // namespace host

// Implementation of the threads seam for Windows: _beginthreadex, which
// also sets the C runtime up for the new thread, and a wait for each.
#include "host/check/Threads.h"

#include <windows.h>
#include <process.h>

#include <vector>

namespace host {
namespace {

struct Task {
  void (*work)(void*);
  void* context;
};

unsigned __stdcall Start(void* task) {
  const Task* t = static_cast<const Task*>(task);
  t->work(t->context);
  return 0;
}

}  // namespace

void RunOnThreads(unsigned count, void (*work)(void*), void* context) {
  Task task{work, context};
  std::vector<HANDLE> started;
  for (unsigned i = 1; i < count; ++i) {
    const uintptr_t thread =
        _beginthreadex(nullptr, 0, Start, &task, 0, nullptr);
    if (thread != 0) started.push_back(reinterpret_cast<HANDLE>(thread));
  }
  work(context);
  for (HANDLE thread : started) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}

}  // namespace host

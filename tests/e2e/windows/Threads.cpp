// Threads on Windows: CreateThread, and a wait for each.
#include "tests/e2e/Threads.h"

#include <windows.h>

#include <vector>

namespace e2e {
namespace {

// CreateThread passes a single pointer, so this bundles what one thread needs.
struct Start {
  void (*body)(int, void*);
  int index;
  void* context;
};

DWORD WINAPI Run(void* argument) {
  const Start& start = *static_cast<Start*>(argument);
  start.body(start.index, start.context);
  return 0;
}

}  // namespace

bool RunOnThreads(int count, void (*body)(int index, void* context), void* context) {
  std::vector<Start> starts;
  // Filled completely before the first thread starts: growing the vector later could move the
  // elements whose addresses the threads hold.
  for (int i = 0; i < count; ++i) starts.push_back({body, i, context});
  std::vector<HANDLE> threads;
  bool all = true;
  for (Start& start : starts) {
    const HANDLE thread = CreateThread(nullptr, 0, Run, &start, 0, nullptr);
    if (thread) threads.push_back(thread);
    // A failed start is remembered but does not stop the loop.
    all = all && thread;
  }
  // Returning before every thread has ended would destroy `starts` while Run may still read it.
  for (HANDLE thread : threads) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  return all;
}

}  // namespace e2e

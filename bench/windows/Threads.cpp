// Threads that start together on Windows: CreateThread and a manual-reset
// event as the gate.
#include "bench/Threads.h"

#include <windows.h>

#include <vector>

namespace bench {
namespace {

// Holds threads at an event until all have been created, then lets them work at once. The threads
// share one Gate on RunTogether's stack, so it must wait for each of them before it returns.
struct Gate {
  HANDLE open;
  void (*work)(void*);
  void* argument;
};

DWORD WINAPI WaitThenWork(void* data) {
  Gate& gate = *static_cast<Gate*>(data);
  WaitForSingleObject(gate.open, INFINITE);
  gate.work(gate.argument);
  return 0;
}

}  // namespace

bool RunTogether(int count, void (*start)(void*), void (*work)(void*), void* argument) {
  // Manual reset keeps the event signalled, so one SetEvent releases every waiting thread.
  Gate gate{CreateEventA(nullptr, TRUE, FALSE, nullptr), work, argument};
  std::vector<HANDLE> threads;
  for (int t = 0; t < count; ++t)
    if (HANDLE h = CreateThread(nullptr, 0, WaitThenWork, &gate, 0, nullptr)) threads.push_back(h);
  start(argument);
  SetEvent(gate.open);
  for (HANDLE h : threads) {
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
  CloseHandle(gate.open);
  return int(threads.size()) == count;
}

}  // namespace bench

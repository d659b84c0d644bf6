// Bounded work on a thread of its own. A blocking WinINet call cannot be
// cut short from inside (Wine's sets no time-out on a name lookup, a
// connect or a handshake, and reads a head whose lines keep coming for as
// long as they come), so the caller waits for the work at most its time
// and then leaves it to end by itself.
//
// The thread holds a reference of its own on the module, taken before it
// starts and given back as it exits (FreeLibraryAndExitThread), so that a
// host that frees the module meanwhile cannot unload the code under it.
// The block that caller and thread share is freed by whichever of them is
// done with it last, as an interlocked exchange of its state decides.
// No thread-local storage is used, and the thread starts with the host's
// default stack size.
#include "platform/platform.h"

#include <stdlib.h>
#include <windows.h>

namespace platform {
namespace {

enum : LONG { Running = 0, Finished = 1, GivenUp = 2 };

struct SharedWork {
  WorkFunction work;
  WorkFunction release;
  void* context;
  HMODULE module;
  volatile LONG state;
};

DWORD WINAPI RunSharedWork(void* parameter) {
  SharedWork* shared = static_cast<SharedWork*>(parameter);
  const HMODULE module = shared->module;
  shared->work(shared->context);
  // The caller gave up first: the work and the block are this thread's.
  if (InterlockedExchange(&shared->state, Finished) == GivenUp) {
    shared->release(shared->context);
    free(shared);
  }
  FreeLibraryAndExitThread(module, 0);
  return 0;
}

// A reference on the module that holds this code.
bool ReferenceThisModule(HMODULE* module) {
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&RunSharedWork), module) != FALSE;
}

// Gives up the shared block; a last error set before stays.
WorkOutcome NotStarted(SharedWork* shared) {
  const DWORD code = ::GetLastError();
  free(shared);
  ::SetLastError(code);
  return WorkOutcome::NotStarted;
}

}  // namespace

WorkOutcome RunWithin(uint32_t timeoutMs, WorkFunction work, WorkFunction release,
                      void* context) {
  SharedWork* shared = static_cast<SharedWork*>(malloc(sizeof(SharedWork)));
  if (!shared) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return WorkOutcome::NotStarted;
  }
  *shared = SharedWork{work, release, context, nullptr, Running};
  if (!ReferenceThisModule(&shared->module)) return NotStarted(shared);
  HANDLE thread = CreateThread(nullptr, 0, RunSharedWork, shared, 0, nullptr);
  if (!thread) {
    const DWORD code = ::GetLastError();
    FreeLibrary(shared->module);
    ::SetLastError(code);
    return NotStarted(shared);
  }
  // In time the thread has ended, its module reference given back.
  const bool ended = WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
  CloseHandle(thread);
  if (!ended && InterlockedExchange(&shared->state, GivenUp) == Running)
    return WorkOutcome::Abandoned;
  free(shared);
  return WorkOutcome::Done;
}

}  // namespace platform

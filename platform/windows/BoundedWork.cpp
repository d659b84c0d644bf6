// Bounded work on a thread of the process's thread pool. A blocking
// WinINet call cannot be cut short from inside (Wine's sets no time-out on
// a name lookup, a connect or a handshake, and reads a head whose lines
// keep coming for as long as they come), so the caller waits for the work
// at most its time and then leaves it to end by itself.
//
// The pool's threads stay between checks, so a check pays no thread start
// (under Wine a new thread a check cost 8 ms of a web-form check's 30 ms,
// measured with the bench's latency step; the pool costs about 0.3 ms).
// The work holds a reference of its own on the module, taken before it is
// queued, so that a host that frees the module while a given-up check goes
// on cannot unload the code under it; the pool gives that reference back
// once the callback has returned (FreeLibraryWhenCallbackReturns). Work
// that ends in time gives it back itself, before the caller returns. The block that caller and
// work share is freed by whichever of them is done with it last, as an
// interlocked exchange of its state decides. No thread-local storage is
// used.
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
  HANDLE done;  // set once the work has finished in time
  volatile LONG state;
};

void FreeShared(SharedWork* shared) {
  CloseHandle(shared->done);
  free(shared);
}

VOID CALLBACK RunSharedWork(PTP_CALLBACK_INSTANCE instance, void* parameter) {
  SharedWork* shared = static_cast<SharedWork*>(parameter);
  const HMODULE module = shared->module;
  shared->work(shared->context);
  if (InterlockedExchange(&shared->state, Finished) == GivenUp) {
    // The caller gave up first: the work and the block are this side's,
    // and the host may have freed the module meanwhile, so the pool gives
    // this reference back only once the callback has returned.
    shared->release(shared->context);
    FreeShared(shared);
    FreeLibraryWhenCallbackReturns(instance, module);
    return;
  }
  // The caller waits inside the module for the event, so this reference is
  // not the last one: it goes before the caller can return, and a host
  // that frees the module after the check unloads it at once. The pool
  // sets the event only once this function has returned, since the host
  // may unload the module as soon as the caller is back, and returning
  // runs code of the module too. The caller then frees the block.
  FreeLibrary(module);
  SetEventWhenCallbackReturns(instance, shared->done);
}

// A reference on the module that holds this code.
bool ReferenceThisModule(HMODULE* module) {
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&RunSharedWork), module) != FALSE;
}

// Gives up what was made for work that never ran; the last error stays.
WorkOutcome NotStarted(SharedWork* shared) {
  const DWORD code = ::GetLastError();
  if (shared->module) FreeLibrary(shared->module);
  if (shared->done) CloseHandle(shared->done);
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
  *shared = SharedWork{work, release, context, nullptr, nullptr, Running};
  shared->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!shared->done || !ReferenceThisModule(&shared->module) ||
      !TrySubmitThreadpoolCallback(RunSharedWork, shared, nullptr))
    return NotStarted(shared);
  if (WaitForSingleObject(shared->done, timeoutMs) != WAIT_OBJECT_0) {
    if (InterlockedExchange(&shared->state, GivenUp) == Running)
      return WorkOutcome::Abandoned;
    // It finished just as the time ran out: its event comes at once.
    WaitForSingleObject(shared->done, INFINITE);
  }
  FreeShared(shared);
  return WorkOutcome::Done;
}

}  // namespace platform

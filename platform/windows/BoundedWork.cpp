// Bounded work on a thread pool of the module's own. A blocking WinINet
// call cannot be cut short from inside (Wine's sets no time-out on a name
// lookup, a connect or a handshake, and reads a head whose lines keep
// coming for as long as they come), so the caller waits for the work at
// most its time and then leaves it to end by itself.
//
// The pool is the module's, not the process's: given-up work that WinINet
// holds then never takes the threads of the host's own work (Wine's default
// pool stops at 500 threads: 520 given-up checks there held back every
// later callback of the host, and every later check). It has a maximum of
// threads and asks for small stacks, so that a 32-bit process holds it
// whole. Its threads stay between checks, so a check pays no thread start
// (under Wine a new thread a check cost 3.1 ms, a pool thread 1.1 ms). It
// is made at the first check and closed when the DLL leaves the process
// (ClosePoolOfChecks, from DllMain); no thread-local storage is used.
//
// Given-up work still running is counted; past HeldWorkCap a check fails
// at once with 12002, the code of a check given up at its limit, rather
// than wait its whole time for a thread or a server that is not answering.
// Work given up before a thread took it never starts.
//
// The work holds a reference of its own on the module, taken before it is
// queued, so that a host that frees the module while a given-up check goes
// on cannot unload the code under it; the pool gives that reference back
// once the callback has returned (FreeLibraryWhenCallbackReturns). Work
// that ends in time gives it back itself, before the caller returns. The
// block that caller and work share is freed by whichever of them is done
// with it last, as interlocked exchanges of its state decide.
#include "platform/platform.h"
#include "platform/windows/BoundedWork.h"

#include <stdlib.h>
#include <windows.h>

namespace platform {
namespace {

// The given-up work that may still be running, and the threads beside it
// for checks that run at once (the hosts run up to 64). The test of this
// file (tests/windows/BoundedWorkTest.cpp) builds it with small figures of
// its own; the DLL's build sets none.
#ifdef VORN_TEST_HELD_WORK_CAP
constexpr LONG HeldWorkCap = VORN_TEST_HELD_WORK_CAP;
constexpr DWORD ThreadsBesideTheCap = VORN_TEST_THREADS_BESIDE_THE_CAP;
#else
constexpr LONG HeldWorkCap = 1000;
constexpr DWORD ThreadsBesideTheCap = 64;
#endif
// 1,064 threads of 256 KiB reserve 266 MiB. Wine 8 takes no stack size
// from a pool: its threads reserve the program's default stack and 1 MiB
// more of their own (simulator/probe/threadpool_probe.cpp).
constexpr SIZE_T StackReserve = 256 * 1024, StackCommit = 4096;

struct PoolOfChecks {
  PTP_POOL pool;
  TP_CALLBACK_ENVIRON environment;
  volatile LONG held;  // given-up work still running
};

// Made at the first check and closed when the DLL leaves the process.
PoolOfChecks* volatile g_pool = nullptr;

enum : LONG { Queued = 0, Running = 1, Finished = 2, GivenUp = 3 };

struct SharedWork {
  WorkFunction work;
  WorkFunction release;
  void* context;
  HMODULE module;
  HANDLE done;  // set once the work has finished in time
  PoolOfChecks* pool;
  volatile LONG state;
};

void FreeShared(SharedWork* shared) {
  CloseHandle(shared->done);
  free(shared);
}

VOID CALLBACK RunSharedWork(PTP_CALLBACK_INSTANCE instance, void* parameter) {
  SharedWork* shared = static_cast<SharedWork*>(parameter);
  const HMODULE module = shared->module;
  if (InterlockedCompareExchange(&shared->state, Running, Queued) == Queued) {
    shared->work(shared->context);
    if (InterlockedExchange(&shared->state, Finished) != GivenUp) {
      // The caller waits inside the module for the event, so this
      // reference is not the last one: it goes before the caller can
      // return, and a host that frees the module after the check unloads
      // it at once. The pool sets the event only once this function has
      // returned, since the host may unload the module as soon as the
      // caller is back, and returning runs code of the module too. The
      // caller then frees the block.
      FreeLibrary(module);
      SetEventWhenCallbackReturns(instance, shared->done);
      return;
    }
    InterlockedDecrement(&shared->pool->held);
  }
  // The caller gave up, before the work started (it never runs) or while
  // it ran: the work and the block are this side's, and the host may have
  // freed the module meanwhile, so the pool gives this reference back only
  // once the callback has returned.
  shared->release(shared->context);
  FreeShared(shared);
  FreeLibraryWhenCallbackReturns(instance, module);
}

void FreePool(PoolOfChecks* pool) {
  CloseThreadpool(pool->pool);
  DestroyThreadpoolEnvironment(&pool->environment);
  free(pool);
}

// A new pool; null, with the last error, when none can be made.
PoolOfChecks* NewPool() {
  PoolOfChecks* pool = static_cast<PoolOfChecks*>(malloc(sizeof(PoolOfChecks)));
  if (!pool) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  pool->pool = CreateThreadpool(nullptr);
  if (!pool->pool) {
    free(pool);
    return nullptr;
  }
  pool->held = 0;
  SetThreadpoolThreadMaximum(pool->pool, HeldWorkCap + ThreadsBesideTheCap);
  // Where a system refuses the stack size, its default serves.
  TP_POOL_STACK_INFORMATION stack{StackReserve, StackCommit};
  SetThreadpoolStackInformation(pool->pool, &stack);
  InitializeThreadpoolEnvironment(&pool->environment);
  SetThreadpoolCallbackPool(&pool->environment, pool->pool);
  SetThreadpoolCallbackRunsLong(&pool->environment);
  return pool;
}

// The module's pool, made by the first check that needs it; of two checks
// that make one at once, the later closes its own and takes the other.
PoolOfChecks* ThePool() {
  PVOID volatile* slot = reinterpret_cast<PVOID volatile*>(&g_pool);
  if (PVOID pool = InterlockedCompareExchangePointer(slot, nullptr, nullptr))
    return static_cast<PoolOfChecks*>(pool);
  PoolOfChecks* made = NewPool();
  if (!made) return nullptr;
  if (PVOID earlier = InterlockedCompareExchangePointer(slot, made, nullptr)) {
    FreePool(made);
    return static_cast<PoolOfChecks*>(earlier);
  }
  return made;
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

void ClosePoolOfChecks() {
  // Every piece of work holds a reference on the module, so none is left
  // when the DLL leaves: the pool's threads are idle, or about to return
  // from the last callback, whose reference let the DLL go.
  PoolOfChecks* pool = g_pool;
  g_pool = nullptr;
  if (pool) FreePool(pool);
}

WorkOutcome RunWithin(uint32_t timeoutMs, WorkFunction work, WorkFunction release,
                      void* context) {
  PoolOfChecks* pool = ThePool();
  if (!pool) return WorkOutcome::NotStarted;
  if (pool->held >= HeldWorkCap) {
    ::SetLastError(ERROR_INTERNET_TIMEOUT);
    return WorkOutcome::NotStarted;
  }
  SharedWork* shared = static_cast<SharedWork*>(malloc(sizeof(SharedWork)));
  if (!shared) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return WorkOutcome::NotStarted;
  }
  *shared = SharedWork{work, release, context, nullptr, nullptr, pool, Queued};
  shared->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!shared->done || !ReferenceThisModule(&shared->module) ||
      !TrySubmitThreadpoolCallback(RunSharedWork, shared, &pool->environment))
    return NotStarted(shared);
  if (WaitForSingleObject(shared->done, timeoutMs) != WAIT_OBJECT_0) {
    // Past this exchange the block is the work's whenever it had not
    // finished; it is counted only while it runs on.
    const LONG was = InterlockedExchange(&shared->state, GivenUp);
    if (was == Queued) return WorkOutcome::Abandoned;
    if (was == Running) {
      InterlockedIncrement(&pool->held);
      return WorkOutcome::Abandoned;
    }
    // It finished just as the time ran out: its event comes at once.
    WaitForSingleObject(shared->done, INFINITE);
  }
  FreeShared(shared);
  return WorkOutcome::Done;
}

}  // namespace platform

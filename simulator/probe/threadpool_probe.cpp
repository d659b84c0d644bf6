// What Wine's thread-pool API does, for the design of the module's own
// pool of checks (platform/windows/BoundedWork.cpp). No network.
//
// Build:  i686-w64-mingw32-g++ -O2 -static -o tp.exe threadpool_probe.cpp
// Run:    scripts/wine-run tp.exe MODE ...
//
//   exports      which thread-pool functions kernel32 exports
//   stack KIB    a pool whose stacks reserve KIB: the stack one of its
//                callbacks gets (TEB limits), and what the query gives back
//   maximum N M  a pool of at most N threads, M callbacks that block: how
//                many ran at once
//   default M    M callbacks that block on the process's default pool: how
//                many ran at once; then one more, and whether it starts
//   fill KIB N   N callbacks that block for ever on a pool of stacks of KIB
//                (maximum N): how many started, and the address space the
//                process then holds (reserved, in MiB), read with VirtualQuery
//   close        CloseThreadpool called from inside a callback of that pool,
//                and whether its threads then end (the process's thread
//                count before, during, after)
//   idle         how long an idle thread of a pool of minimum 0 stays
//   thread KIB   the stack of a thread of its own made by CreateThread with
//                a reservation of KIB (STACK_SIZE_PARAM_IS_A_RESERVATION)
//   threads KIB N  N such threads that block for ever: how many started,
//                and the address space then held
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Blocker {
  HANDLE release;     // manual-reset: set to let every callback go
  volatile LONG running = 0;
  volatile LONG most = 0;
  volatile LONG started = 0;
};

VOID CALLBACK Block(PTP_CALLBACK_INSTANCE, void* parameter) {
  Blocker* b = static_cast<Blocker*>(parameter);
  InterlockedIncrement(&b->started);
  LONG now = InterlockedIncrement(&b->running);
  for (LONG seen = b->most; now > seen; seen = b->most)
    InterlockedCompareExchange(&b->most, now, seen);
  WaitForSingleObject(b->release, INFINITE);
  InterlockedDecrement(&b->running);
}

PTP_POOL NewPool(DWORD most, SIZE_T reserveKib, TP_CALLBACK_ENVIRON* env) {
  PTP_POOL pool = CreateThreadpool(nullptr);
  if (!pool) {
    std::printf("CreateThreadpool failed: %lu\n", GetLastError());
    std::exit(1);
  }
  SetThreadpoolThreadMaximum(pool, most);
  if (reserveKib) {
    TP_POOL_STACK_INFORMATION info{reserveKib * 1024, 4096};
    BOOL ok = SetThreadpoolStackInformation(pool, &info);
    std::printf("SetThreadpoolStackInformation(%lu KiB): %d (error %lu)\n",
                static_cast<unsigned long>(reserveKib), ok, ok ? 0 : GetLastError());
  }
  InitializeThreadpoolEnvironment(env);
  SetThreadpoolCallbackPool(env, pool);
  return pool;
}

int Threads() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 e{};
  e.dwSize = sizeof e;
  int n = 0;
  for (BOOL ok = Thread32First(snap, &e); ok; ok = Thread32Next(snap, &e))
    if (e.th32OwnerProcessID == GetCurrentProcessId()) ++n;
  CloseHandle(snap);
  return n;
}

// The process's address space that is not free, in MiB.
double HeldMib() {
  SIZE_T held = 0;
  MEMORY_BASIC_INFORMATION m;
  for (char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m;) {
    if (m.State != MEM_FREE) held += m.RegionSize;
    char* next = static_cast<char*>(m.BaseAddress) + m.RegionSize;
    if (next <= p) break;
    p = next;
  }
  return held / 1048576.0;
}

void Exports() {
  HMODULE k = GetModuleHandleA("kernel32.dll");
  const char* names[] = {"CreateThreadpool", "CloseThreadpool", "SetThreadpoolThreadMaximum",
                         "SetThreadpoolThreadMinimum", "SetThreadpoolStackInformation",
                         "QueryThreadpoolStackInformation", "TrySubmitThreadpoolCallback",
                         "CreateThreadpoolWork", "SubmitThreadpoolWork",
                         "FreeLibraryWhenCallbackReturns", "SetEventWhenCallbackReturns",
                         "CallbackMayRunLong", "DisassociateCurrentThreadFromCallback"};
  for (const char* n : names) std::printf("%-40s %s\n", n, GetProcAddress(k, n) ? "yes" : "no");
}

struct StackSeen {
  HANDLE done;
  SIZE_T reserve;
};

VOID CALLBACK ReadStack(PTP_CALLBACK_INSTANCE, void* parameter) {
  StackSeen* s = static_cast<StackSeen*>(parameter);
  MEMORY_BASIC_INFORMATION m;
  VirtualQuery(&m, &m, sizeof m);  // the stack's allocation holds the local
  NT_TIB* tib = reinterpret_cast<NT_TIB*>(NtCurrentTeb());
  s->reserve = static_cast<char*>(tib->StackBase) - static_cast<char*>(m.AllocationBase);
  SetEvent(s->done);
}

void Stack(SIZE_T kib) {
  TP_CALLBACK_ENVIRON env;
  PTP_POOL pool = NewPool(4, kib, &env);
  TP_POOL_STACK_INFORMATION info{};
  BOOL ok = QueryThreadpoolStackInformation(pool, &info);
  std::printf("QueryThreadpoolStackInformation: %d reserve %lu commit %lu\n", ok,
              static_cast<unsigned long>(info.StackReserve),
              static_cast<unsigned long>(info.StackCommit));
  StackSeen s{CreateEventW(nullptr, TRUE, FALSE, nullptr), 0};
  TrySubmitThreadpoolCallback(ReadStack, &s, &env);
  WaitForSingleObject(s.done, INFINITE);
  std::printf("a callback's stack reserves %lu KiB\n", static_cast<unsigned long>(s.reserve / 1024));
  CloseThreadpool(pool);
}

void Maximum(DWORD most, int count) {
  TP_CALLBACK_ENVIRON env;
  PTP_POOL pool = NewPool(most, 0, &env);
  Blocker b;
  b.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (int i = 0; i < count; ++i) TrySubmitThreadpoolCallback(Block, &b, &env);
  Sleep(2000);
  std::printf("maximum %lu, %d callbacks: %ld ran at once\n", most, count, b.most);
  SetEvent(b.release);
  Sleep(500);
  std::printf("after the release: %ld started in all\n", b.started);
  CloseThreadpool(pool);
}

VOID CALLBACK Signal(PTP_CALLBACK_INSTANCE, void* parameter) {
  SetEvent(static_cast<HANDLE>(parameter));
}

void Default(int count) {
  Blocker b;
  b.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (int i = 0; i < count; ++i) TrySubmitThreadpoolCallback(Block, &b, nullptr);
  Sleep(5000);
  std::printf("default pool, %d callbacks: %ld ran at once\n", count, b.most);
  HANDLE one = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  TrySubmitThreadpoolCallback(Signal, one, nullptr);
  std::printf("one more started within 5 s: %s\n",
              WaitForSingleObject(one, 5000) == WAIT_OBJECT_0 ? "yes" : "no");
  std::fflush(stdout);
  ExitProcess(0);  // the blocked callbacks use this stack's variables
}

void Fill(SIZE_T kib, int count) {
  std::printf("before: %.0f MiB held, %d threads\n", HeldMib(), Threads());
  TP_CALLBACK_ENVIRON env;
  NewPool(count, kib, &env);
  Blocker b;
  b.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  int submitted = 0;
  for (int i = 0; i < count; ++i) submitted += TrySubmitThreadpoolCallback(Block, &b, &env) ? 1 : 0;
  for (int i = 0; i < 60 && b.started < count; ++i) Sleep(500);
  std::printf("%d submitted, %ld started; %.0f MiB held, %d threads\n", submitted, b.started,
              HeldMib(), Threads());
  std::fflush(stdout);
  ExitProcess(0);  // the callbacks never return
}

struct Closer {
  PTP_POOL pool;
  HANDLE closed;
};

VOID CALLBACK CloseFromInside(PTP_CALLBACK_INSTANCE, void* parameter) {
  Closer* c = static_cast<Closer*>(parameter);
  CloseThreadpool(c->pool);
  SetEvent(c->closed);
  Sleep(200);  // still running on the closed pool's thread
}

void Close() {
  const int before = Threads();
  TP_CALLBACK_ENVIRON env;
  Closer c{NewPool(4, 0, &env), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  TrySubmitThreadpoolCallback(CloseFromInside, &c, &env);
  WaitForSingleObject(c.closed, INFINITE);
  const int during = Threads();
  Sleep(1500);
  std::printf("threads: %d before, %d while the callback ran, %d 1.5 s after\n", before, during,
              Threads());
}

void Idle() {
  const int before = Threads();
  TP_CALLBACK_ENVIRON env;
  PTP_POOL pool = NewPool(4, 0, &env);
  HANDLE one = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  TrySubmitThreadpoolCallback(Signal, one, &env);
  WaitForSingleObject(one, INFINITE);
  for (int s = 0; s <= 12; s += 2) {
    std::printf("%2d s after the callback: %d threads (%d before the pool)\n", s, Threads(), before);
    Sleep(2000);
  }
  CloseThreadpool(pool);
}

DWORD WINAPI ReadStackThread(void* parameter) {
  ReadStack(nullptr, parameter);
  return 0;
}

void Thread(SIZE_T kib) {
  StackSeen s{CreateEventW(nullptr, TRUE, FALSE, nullptr), 0};
  HANDLE t = CreateThread(nullptr, kib * 1024, ReadStackThread, &s,
                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  WaitForSingleObject(s.done, INFINITE);
  std::printf("a thread made with %lu KiB reserves %lu KiB\n", static_cast<unsigned long>(kib),
              static_cast<unsigned long>(s.reserve / 1024));
  WaitForSingleObject(t, INFINITE);
}

DWORD WINAPI BlockThread(void* parameter) {
  Block(nullptr, parameter);
  return 0;
}

void OwnThreads(SIZE_T kib, int count) {
  std::printf("before: %.0f MiB held, %d threads\n", HeldMib(), Threads());
  Blocker b;
  b.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  int made = 0;
  for (int i = 0; i < count; ++i) {
    HANDLE t = CreateThread(nullptr, kib * 1024, BlockThread, &b,
                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!t) {
      std::printf("CreateThread failed after %d: %lu\n", made, GetLastError());
      break;
    }
    CloseHandle(t);
    ++made;
  }
  for (int i = 0; i < 60 && b.started < made; ++i) Sleep(500);
  std::printf("%d made, %ld started; %.0f MiB held, %d threads\n", made, b.started, HeldMib(),
              Threads());
  std::fflush(stdout);
  ExitProcess(0);
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  const char* mode = argc > 1 ? argv[1] : "";
  auto arg = [&](int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; };
  if (!std::strcmp(mode, "exports")) Exports();
  else if (!std::strcmp(mode, "stack")) Stack(arg(2, 256));
  else if (!std::strcmp(mode, "maximum")) Maximum(arg(2, 3), arg(3, 8));
  else if (!std::strcmp(mode, "default")) Default(arg(2, 600));
  else if (!std::strcmp(mode, "fill")) Fill(arg(2, 256), arg(3, 1000));
  else if (!std::strcmp(mode, "close")) Close();
  else if (!std::strcmp(mode, "idle")) Idle();
  else if (!std::strcmp(mode, "thread")) Thread(arg(2, 64));
  else if (!std::strcmp(mode, "threads")) OwnThreads(arg(2, 64), arg(3, 1000));
  else {
    std::printf("modes: exports, stack KIB, maximum N M, default M, fill KIB N, close, idle, thread KIB, threads KIB N\n");
    return 2;
  }
  return 0;
}

#include <windows.h>

#include <atomic>
#include <vector>

#include "bench/BareWinInet.h"
#include "bench/BenchAccounts.h"
#include "bench/BenchModule.h"
#include "bench/Commands.h"
#include "bench/Output.h"
#include "bench/SimPorts.h"
#include "bench/Timing.h"
#include "bench/WarmUp.h"

namespace bench {
namespace {

// One check of account i; true when it gave the account's own values.
using CheckFunction = bool (*)(const std::string& kind, long i);

bool ModuleCheck(const std::string& kind, long i) { return RunCheck(AccountOf(kind, i)).ok; }
bool BarePost(const std::string&, long i) { return BareWebFormPost(i, false); }
bool BarePostNoCookies(const std::string&, long i) { return BareWebFormPost(i, true); }

// What the threads of one run share: the next account, the end, the tallies.
struct Run {
  std::string kind;
  CheckFunction check = nullptr;
  HANDLE go = nullptr;  // set when every thread may start
  double deadline = 0;  // no check starts after this
  std::atomic<long> next{WarmUpChecks}, done{0}, failures{0};
  std::atomic<long long> busyMicroseconds{0};
};

DWORD WINAPI CheckUntilDeadline(void* argument) {
  Run& run = *static_cast<Run*>(argument);
  WaitForSingleObject(run.go, INFINITE);
  while (Now() < run.deadline) {
    const double start = Now();
    const bool ok = run.check(run.kind, run.next++);
    run.busyMicroseconds += static_cast<long long>((Now() - start) * 1e6);
    ++run.done;
    if (!ok) ++run.failures;
  }
  return 0;
}

// Starts the threads, lets them go for `seconds`, waits for the last.
bool RunThreads(Run& run, int threads, double seconds, double& elapsed) {
  run.go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<HANDLE> handles;
  for (int t = 0; t < threads; ++t) {
    HANDLE h = CreateThread(nullptr, 0, CheckUntilDeadline, &run, 0, nullptr);
    if (h) handles.push_back(h);
  }
  const double start = Now();
  run.deadline = start + seconds;
  SetEvent(run.go);
  for (HANDLE h : handles) {
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
  elapsed = Now() - start;
  CloseHandle(run.go);
  return int(handles.size()) == threads;
}

bool MeasureOne(const std::string& kind, CheckFunction check, double seconds, int threads) {
  if (!ResetCounters()) return false;
  Run run;
  run.kind = kind;
  run.check = check;
  Emit("phase begin throughput-%s-%d", kind.c_str(), threads);
  const CpuTimes before = ProcessCpu();
  double elapsed = 0;
  const bool started = RunThreads(run, threads, seconds, elapsed);
  const CpuTimes after = ProcessCpu();
  Emit("phase end throughput-%s-%d", kind.c_str(), threads);
  if (!started) return false;
  const ConnectionCounts counts = CountsOn({80, 9001, 9002});
  const long done = run.done;
  Emit("throughput kind=%s threads=%d checks=%ld failures=%ld seconds=%.3f mean_check_ms=%.3f "
       "user_s=%.3f system_s=%.3f connections=%lld handshakes=%lld requests=%lld",
       kind.c_str(), threads, done, run.failures.load(), elapsed,
       done ? run.busyMicroseconds / 1e3 / done : 0.0, after.user - before.user,
       after.system - before.system, counts.connections, counts.handshakes, counts.requests);
  return true;
}

// The module's checks of a kind, or the bare web-form POST ("wininet-web",
// and "wininet-web-nocookies" with INTERNET_FLAG_NO_COOKIES).
CheckFunction CheckFor(const std::string& kind) {
  if (kind == "wininet-web") return BarePost;
  if (kind == "wininet-web-nocookies") return BarePostNoCookies;
  return IsKind(kind) ? ModuleCheck : nullptr;
}

// The first exchanges in the process, left out of the measurement.
bool Prepare(const std::string& kind, CheckFunction check) {
  if (check == ModuleCheck) return WarmUp(kind);
  if (!PrepareBareWebForm()) {
    Fail("no password digests from the simulator");
    return false;
  }
  for (long i = 0; i < WarmUpChecks; ++i) {
    if (!check(kind, i)) {
      Fail("a warm-up POST failed");
      return false;
    }
  }
  return true;
}

}  // namespace

int RunThroughput(const std::string& kind, double seconds, const std::vector<int>& threads) {
  const CheckFunction check = CheckFor(kind);
  if (!check) return Fail("throughput: unknown kind");
  if (!Prepare(kind, check)) return 1;
  for (int count : threads)
    if (!MeasureOne(kind, check, seconds, count)) return Fail("a throughput run could not start");
  return 0;
}

}  // namespace bench

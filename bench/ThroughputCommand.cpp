// Checks per second with 1, 4, 16, 64 ... threads checking distinct accounts.
#include <atomic>
#include <vector>

#include "bench/BareReference.h"
#include "bench/BenchAccounts.h"
#include "bench/BenchModule.h"
#include "bench/Commands.h"
#include "bench/Output.h"
#include "bench/SimPorts.h"
#include "bench/Threads.h"
#include "bench/Timing.h"
#include "bench/WarmUp.h"

namespace bench {
namespace {

// What the threads of one run share: the next account, the end, the tallies.
struct Run {
  std::string kind;
  BareCheck bare = nullptr;  // the bare POST, or null for the module's checks
  double seconds = 0;
  double start = 0, deadline = 0;  // no check starts after the deadline
  std::atomic<long> next{WarmUpChecks}, done{0}, failures{0};
  std::atomic<long long> busyMicroseconds{0};
};

// One check of account i; true when it gave the account's own values.
bool CheckOne(Run& run, long i) {
  return run.bare ? run.bare(i) : RunCheck(AccountOf(run.kind, i)).ok;
}

void Open(void* argument) {
  Run& run = *static_cast<Run*>(argument);
  run.start = Now();
  run.deadline = run.start + run.seconds;
}

void CheckUntilDeadline(void* argument) {
  Run& run = *static_cast<Run*>(argument);
  while (Now() < run.deadline) {
    const double start = Now();
    const bool ok = CheckOne(run, run.next++);
    run.busyMicroseconds += static_cast<long long>((Now() - start) * 1e6);
    ++run.done;
    if (!ok) ++run.failures;
  }
}

bool MeasureOne(const std::string& kind, BareCheck bare, double seconds, int threads) {
  if (!ResetCounters()) return false;
  Run run;
  run.kind = kind;
  run.bare = bare;
  run.seconds = seconds;
  Emit("phase begin throughput-%s-%d", kind.c_str(), threads);
  const CpuTimes before = ProcessCpu();
  const bool started = RunTogether(threads, Open, CheckUntilDeadline, &run);
  const double elapsed = Now() - run.start;
  const CpuTimes after = ProcessCpu();
  Emit("phase end throughput-%s-%d", kind.c_str(), threads);
  if (!started) return false;
  const sim::PortCounts counts = sim::TotalCounts({80, 9001, 9002});
  const long done = run.done;
  Emit("throughput kind=%s threads=%d checks=%ld failures=%ld seconds=%.3f mean_check_ms=%.3f "
       "user_s=%.3f system_s=%.3f connections=%lld handshakes=%lld requests=%lld",
       kind.c_str(), threads, done, run.failures.load(), elapsed,
       done ? run.busyMicroseconds / 1e3 / done : 0.0, after.user - before.user,
       after.system - before.system, counts.connections, counts.handshakes, counts.requests);
  return true;
}

// The first exchanges in the process, left out of the measurement.
bool Prepare(const std::string& kind, BareCheck bare) {
  if (!bare) return WarmUp(kind);
  if (!PrepareBareWebForm()) {
    Fail("no password digests from the simulator");
    return false;
  }
  for (long i = 0; i < WarmUpChecks; ++i) {
    if (!bare(i)) {
      Fail("a warm-up POST failed");
      return false;
    }
  }
  return true;
}

}  // namespace

int RunThroughput(const std::string& kind, double seconds, const std::vector<int>& threads) {
  const BareCheck bare = BareCheckOf(kind);
  if (!bare && !IsKind(kind)) return Fail("throughput: unknown kind");
  if (!Prepare(kind, bare)) return 1;
  for (int count : threads)
    if (!MeasureOne(kind, bare, seconds, count)) return Fail("a throughput run could not start");
  return 0;
}

}  // namespace bench

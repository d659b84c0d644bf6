// libvorn.so from 16 threads at once: every thread gets its own accounts'
// values. Run plain, under ASan with UBSan, and under TSan.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/e2e/LoadAccounts.h"
#include "tests/posix/LoadedModule.h"
#include "tests/posix/SimControl.h"

namespace {

using module_under_test::Check;
using module_under_test::Shared;
using module_under_test::Utf8FromCp1251;

constexpr int kThreads = 16;
constexpr int kChecksEach = 24;

// Thread t checks accounts t, t + 16, ...: web and card accounts of every
// realm in turn.
void CheckAccounts(int thread, std::atomic<int>& wrong) {
  for (int i = 0; i < kChecksEach; ++i) {
    const int n = thread + i * kThreads;
    const load::Expected e = (n % 2) ? load::CardAccount(n) : load::WebAccount(n);
    const auto r = Check(Shared(), e.login, e.password);
    if (r.result != -1 || r.money != e.money || r.overdraft != e.overdraft ||
        Utf8FromCp1251(r.tariff) != e.tariff || r.tariffDays != e.days ||
        r.tariffDaysLeft != e.daysLeft)
      ++wrong;
  }
}

TEST(ModuleThreads, SixteenThreadsAtOnceEachGetTheirOwnAccounts) {
  ASSERT_TRUE(Shared().Complete()) << module_under_test::LibraryPath();
  ASSERT_TRUE(sim::Reset());
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(CheckAccounts, t, std::ref(wrong));
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  const sim::Json stats = sim::Get("/stats?log=0");
  // Half web checks (1 request each), half card checks (4, or 5 in realm 3).
  const long long requests = sim::Counts(stats, 80).requests +
                             sim::Counts(stats, 9001).requests +
                             sim::Counts(stats, 9002).requests;
  EXPECT_GE(requests, kThreads * kChecksEach / 2 * 5);
}

}  // namespace

// One host process checking many accounts at once from 16 threads, web-form
// and card accounts mixed: every result must be its own account's.
#include <windows.h>

#include <atomic>
#include <vector>

#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/LoadAccounts.h"

namespace e2e {
namespace {

bool Matches(const CheckResult& r, const load::Expected& e) {
  return r.result == -1 && !r.errorWritten && r.boundsKept && r.money == e.money &&
         r.overdraft == e.overdraft && r.active == e.active && r.minutes == e.minutes &&
         r.tariff == e.tariff && r.tariffDays == e.days && r.tariffDaysLeft == e.daysLeft;
}

struct Worker {
  int thread;
  int checks;
  std::atomic<int>* wrong;
  std::string* firstWrong;
};

DWORD WINAPI CheckAccounts(void* argument) {
  const Worker& w = *static_cast<Worker*>(argument);
  for (int i = 0; i < w.checks; ++i) {
    const int n = w.thread * w.checks + i;  // distinct accounts for every thread
    // Even n: web form; odd n: a card, whose realms then run through 0 to 3.
    const load::Expected e = (n % 2) ? load::CardAccount(n / 2) : load::WebAccount(n / 2);
    const CheckResult r = Check(e.login, e.password);
    if (!Matches(r, e) && w.wrong->fetch_add(1) == 0)
      *w.firstWrong = e.login + ": " + std::to_string(r.money) + " " + r.tariff + " " + r.error;
  }
  return 0;
}

class ConcurrencyE2e : public SimulatorTest {};

TEST_F(ConcurrencyE2e, SixteenThreadsTimesFiftyAccountsEachGetTheirOwnResults) {
  constexpr int Threads = 16, Checks = 50;
  std::atomic<int> wrong{0};
  std::string firstWrong;
  std::vector<Worker> workers;
  for (int t = 0; t < Threads; ++t) workers.push_back({t, Checks, &wrong, &firstWrong});
  std::vector<HANDLE> handles;
  for (Worker& w : workers) handles.push_back(CreateThread(nullptr, 0, CheckAccounts, &w, 0, nullptr));
  for (HANDLE h : handles) {
    ASSERT_NE(h, nullptr);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
  EXPECT_EQ(wrong.load(), 0) << "first wrong result: " << firstWrong;
  const Json stats = sim::Get("/stats?log=0");
  EXPECT_EQ(stats["request_count"].Int(), Threads * Checks / 2 * (1 + 4) +
                                              (Threads * Checks / 2) / 4);
}

}  // namespace
}  // namespace e2e

// One host process checking many accounts at once from 16 threads, web-form
// and card accounts mixed: every result must be its own account's. Natively
// this case also runs under ASan and under TSan, against the library built
// with each, with a tenth of the checks (Sanitizers.h).
#include <atomic>
#include <string>

#include "host/check/Threads.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/LoadAccounts.h"
#include "tests/e2e/Sanitizers.h"

namespace e2e {
namespace {

constexpr int Threads = 16, Checks = LongRun(50);

bool Matches(const CheckResult& r, const load::Expected& e) {
  return r.result == -1 && !r.errorWritten && r.boundsKept && r.money == e.money &&
         r.overdraft == e.overdraft && r.active == e.active && r.minutes == e.minutes &&
         r.tariff == e.tariff && r.tariffDays == e.days && r.tariffDaysLeft == e.daysLeft;
}

struct Outcome {
  std::atomic<int> next{0};  // the index of the next thread to begin
  std::atomic<int> wrong{0};
  std::string firstWrong;  // written only by the thread that counted the first
};

void CheckAccounts(void* context) {
  Outcome& outcome = *static_cast<Outcome*>(context);
  const int thread = outcome.next++;
  for (int i = 0; i < Checks; ++i) {
    const int n = thread * Checks + i;  // distinct accounts for every thread
    // Even n: web form; odd n: a card, whose realms then run through 0 to 3.
    const load::Expected e = (n % 2) ? load::CardAccount(n / 2) : load::WebAccount(n / 2);
    const CheckResult r = Check(e.login, e.password);
    if (!Matches(r, e) && outcome.wrong.fetch_add(1) == 0)
      outcome.firstWrong =
          e.login + ": " + std::to_string(r.money) + " " + r.tariff + " " + r.error;
  }
}

class ConcurrencyE2e : public SimulatorTest {};

TEST_F(ConcurrencyE2e, SixteenThreadsTimesFiftyAccountsEachGetTheirOwnResults) {
  ASSERT_TRUE(module_under_test::Module().GetAccountState);
  Outcome outcome;
  // The calling thread is one of the 16; one that the system could not
  // start would be left out.
  host::RunOnThreads(Threads, CheckAccounts, &outcome);
  ASSERT_EQ(outcome.next.load(), Threads) << "not every thread started";
  EXPECT_EQ(outcome.wrong.load(), 0) << "first wrong result: " << outcome.firstWrong;
  // Half web checks (one request each), half card checks (four, and a
  // fifth for the quarter in realm 3).
  const Json stats = sim::Get("/stats?log=0");
  EXPECT_EQ(stats.at("request_count"),
            Threads * Checks / 2 * (1 + 4) + (Threads * Checks / 2) / 4);
}

}  // namespace
}  // namespace e2e

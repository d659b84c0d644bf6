// A host that loads the module, checks one account and frees it again, for
// example each time the subscriber edits the list of accounts: 1,500 such
// rounds in one process, more than a process has thread-local storage
// slots. The process must live on, every check give its account's values,
// and handles and memory stay within a bound of where they were at round 10.
#include <stdio.h>

#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/Footprint.h"
#include "tests/e2e/LoadAccounts.h"

namespace e2e {
namespace {

using footprint::Footprint;
using footprint::Measure;
using module_under_test::FreshModule;

constexpr int Rounds = 1500;

class ReloadE2e : public SimulatorTest {};

TEST_F(ReloadE2e, LoadCheckAndFreeFifteenHundredTimesInOneProcess) {
  int wrong = 0, notLoaded = 0;
  Footprint early;
  for (int round = 0; round < Rounds; ++round) {
    const load::Expected e = load::MixedAccount(round);
    {
      FreshModule module;
      if (!module.Loaded()) {
        ++notLoaded;
        continue;
      }
      const CheckResult r = CheckWith(module.exports(), e.login, e.password);
      if (r.result != -1 || r.money != e.money || r.tariff != e.tariff) ++wrong;
    }
    if (round == 9) early = Measure();
    if ((round + 1) % 250 == 0) {
      printf("[ reload ] %d rounds\n", round + 1);
      fflush(stdout);
    }
  }
  const Footprint late = Measure();
  EXPECT_EQ(notLoaded, 0);
  EXPECT_EQ(wrong, 0);
  footprint::ExpectSteady(early, late, "10 rounds", "1500");
}

}  // namespace
}  // namespace e2e

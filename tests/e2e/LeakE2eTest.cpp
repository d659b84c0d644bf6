// A thousand checks in one process leave its handles (descriptors) and
// memory within a small fixed bound of where they were after the first ten.
// Under ASan a tenth of them, whose every leaked byte LeakSanitizer reports
// at the exit (Sanitizers.h).
#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/Footprint.h"
#include "tests/e2e/LoadAccounts.h"
#include "tests/e2e/Sanitizers.h"

namespace e2e {
namespace {

using footprint::Footprint;
using footprint::Measure;

void CheckAccount(int i, int& wrong) {
  const load::Expected e = load::MixedAccount(i);
  const CheckResult r = Check(e.login, e.password);
  if (r.result != -1 || r.money != e.money || r.tariff != e.tariff) ++wrong;
}

class LeakE2e : public SimulatorTest {};

TEST_F(LeakE2e, AThousandChecksKeepHandlesAndMemoryWithinABound) {
  constexpr int Checks = LongRun(1000);
  int wrong = 0;
  for (int i = 0; i < 10; ++i) CheckAccount(i, wrong);
  const Footprint early = Measure();
  for (int i = 10; i < Checks; ++i) CheckAccount(i, wrong);
  const Footprint late = Measure();
  EXPECT_EQ(wrong, 0);
  footprint::ExpectSteady(early, late, "10 checks", std::to_string(Checks).c_str());
}

}  // namespace
}  // namespace e2e

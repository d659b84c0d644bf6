// A server that accepts and never answers ends in a failure within the
// time-out, never a hang.
#include "tests/e2e/E2eSupport.h"

namespace e2e {
namespace {

class TimeoutE2e : public SimulatorTest {};

TEST_F(TimeoutE2e, AServerThatNeverAnswersFailsWithinTenSecondsPerStep) {
  const CheckResult r = Check("hang_status", "x");
  ExpectFailureOnly(r);
  EXPECT_TRUE(IsConnectionFailure(r.error)) << r.error;
  EXPECT_GE(r.seconds, 5.0);
  EXPECT_LT(r.seconds, 15.0);
}

}  // namespace
}  // namespace e2e

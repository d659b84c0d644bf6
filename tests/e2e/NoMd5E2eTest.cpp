// A module whose crypto library offers no MD5 sends no web-form request:
// the check fails at once with the code of a missing algorithm
// (NTE_BAD_ALGID, written as a signed number). Runs natively under an
// OpenSSL that loads only its base provider (ctest's e2e.linux.NoMd5 and
// e2e.asan.NoMd5, tests/openssl/base-only.cnf); cryptdll always has MD5.
#include <stdlib.h>

#include "tests/e2e/E2eSupport.h"

namespace e2e {
namespace {

class NoMd5E2e : public SimulatorTest {};

TEST_F(NoMd5E2e, TheWebFormSendsNothing) {
  if (!getenv("VORN_TEST_NO_MD5")) GTEST_SKIP() << "needs an OpenSSL without MD5 (e2e.*.NoMd5)";
  const CheckResult r = Check("load0001", "pw0001");
  ExpectFailureOnly(r);
  EXPECT_EQ(r.error, ConnectionFailureText(-2146893816));  // 0x80090008
  EXPECT_LT(r.seconds, 3);
  EXPECT_EQ(sim::TotalCounts({80}).requests, 0);
}

}  // namespace
}  // namespace e2e

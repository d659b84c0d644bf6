// A check given up on at its time limit while a network call still blocks,
// and the module freed right after it, as a host does that closes its list
// of accounts. The DLL's check goes on alone on a thread of the DLL's own
// pool, and holds a reference of its own on the DLL: the DLL stays in the
// process until the blocked call ends, then the pool gives the reference
// back once the check's callback has returned, the DLL leaves the process
// (closing its pool from that pool's thread), and the process lives on.
// Work without that reference would run on in code already unmapped.
// libvorn.so ends the check within its own time-outs and leaves the
// process at the free.
#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/Footprint.h"

namespace e2e {
namespace {

using module_under_test::CheckWith;
using module_under_test::FreshModule;
using Clock = std::chrono::steady_clock;

class GivenUpCheckE2e : public SimulatorTest {};

TEST_F(GivenUpCheckE2e, OutlivesTheFreeOfItsModuleAndThenLetsItGo) {
  // A head that trickles for 75 s, past the limit of the check, then ends.
  ASSERT_FALSE(sim::Post("/hang?ms=75000").is_null());
  const Clock::time_point start = Clock::now();
  std::string path;
  {
    FreshModule module;
    ASSERT_TRUE(module.Loaded());
    path = module.Path();
    const CheckResult r = CheckWith(module.exports(), "trickle_head", "x");
    ExpectFailureOnly(r);
    EXPECT_EQ(r.error, ConnectionFailureText(ForBuild(12002, 12030)));
    EXPECT_LT(r.seconds, 61);
  }
  EXPECT_EQ(footprint::LibraryLoaded(path), kBuild == Build::Windows) << "right after the free";
  // The trickle ends 75 s after it began; WinINet then lets go of the call.
  while (footprint::LibraryLoaded(path) && Clock::now() - start < std::chrono::seconds(90))
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_FALSE(footprint::LibraryLoaded(path)) << "once the blocked call had ended";
  ASSERT_TRUE(sim::Reset());
  ExpectSuccessOnly(module_under_test::Check("1234567", "secret"));
}

}  // namespace
}  // namespace e2e

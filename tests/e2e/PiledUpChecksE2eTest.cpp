// 130 callers that each make 4 checks, one after another, against a server
// whose head never ends, as a host does that goes on checking its accounts
// while the provider's server hangs: 520 checks given up on.
//
// Under Wine each check ends at its 60-second limit (12002, so the case
// takes 4 rounds of 60 s), and WinINet goes on reading the head on a
// thread of the DLL's own pool for as long as it comes, here longer than
// the case: 520 pieces of given-up work pile up in the process. They must
// leave the host's own work on the process's default pool free to run at
// once (on the default pool itself, Wine's 500 threads were all taken and
// the host's work waited for ever), and a check against a good server must
// succeed meanwhile. Once the server lets the connections go, WinINet ends
// the work: the handles come back to where they were, and the process
// gives back at least three quarters of the memory that the pile took
// (Wine kept 70 to 100 KiB a given-up check, measured). libvorn.so ends each check on its caller's thread
// within its 10-second receive time-out (12030): nothing piles up, the
// host's work (on a thread of its own there) starts at once, the good check
// succeeds, and the descriptors and threads are those of before. Its
// memory is LeakSanitizer's to check (e2e.asan.PiledUpChecks): the resident
// bytes of 130 threads' heaps of the C library vary by megabytes (+5 MiB
// measured after the pile, with nothing left).
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "host/check/Threads.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/Footprint.h"
#include "tests/e2e/HostWork.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int Callers = 130, ChecksEach = 4;

struct Pile {
  std::string expected;  // the failure text of a check given up on
  double longest;        // the most a given-up check may take, in seconds
  std::atomic<int> next{0};
  std::atomic<int> wrong{0};
  std::string firstWrong;  // written only by the caller that counted the first
};

void CheckOneAfterAnother(void* context) {
  Pile& pile = *static_cast<Pile*>(context);
  ++pile.next;
  for (int i = 0; i < ChecksEach; ++i) {
    const CheckResult r = Check("trickle_head", "x");
    const bool right = r.result == 0 && r.error == pile.expected && r.ValuesUntouched() &&
                       r.boundsKept && r.seconds < pile.longest;
    if (!right && pile.wrong.fetch_add(1) == 0)
      pile.firstWrong = r.error + " after " + std::to_string(r.seconds) + " s";
  }
}

// The handles that the process may hold beyond what it held before the
// pile, once the pile has gone (Windows build).
constexpr long HandlesBeyond = 16;

// Measures until the process has as many threads as `early` again, and no
// more handles than ExpectLetGo allows, for at most a minute (WinINet ends
// the work as the server closes, the pool's idle threads end 5 s later, and
// on a busy machine the handles of the last ones go a little after them).
footprint::Footprint SettledFrom(const footprint::Footprint& early) {
  const auto settled = [&early](const footprint::Footprint& f) {
    const long handles = kBuild == Build::Linux ? early.handles : early.handles + HandlesBeyond;
    return f.threads <= early.threads && f.handles <= handles;
  };
  footprint::Footprint late = footprint::Measure();
  for (const Clock::time_point start = Clock::now();
       !settled(late) && Clock::now() - start < std::chrono::seconds(60);
       late = footprint::Measure())
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return late;
}

// What the process holds once the pile has gone, against what it held
// before the pile (`early`) and with it (`piled`).
void ExpectLetGo(const footprint::Footprint& early, const footprint::Footprint& piled,
                 const footprint::Footprint& late) {
  if (kBuild == Build::Linux) {
    EXPECT_EQ(late.handles, early.handles) << "descriptors";
    EXPECT_EQ(late.threads, early.threads);
  } else {
    EXPECT_LE(late.handles, early.handles + HandlesBeyond);
    EXPECT_LE(late.threads, early.threads);
    const auto more = [&early](const footprint::Footprint& f) {
      return static_cast<long long>(f.memory) - static_cast<long long>(early.memory);
    };
    EXPECT_LT(more(late), more(piled) / 4) << "private bytes";
  }
  printf("[ footprint ] %ld handles, %ld threads, %lu KiB; piled %ld, %ld, %lu KiB; "
         "let go %ld, %ld, %lu KiB\n",
         early.handles, early.threads, (unsigned long)(early.memory / 1024), piled.handles,
         piled.threads, (unsigned long)(piled.memory / 1024), late.handles, late.threads,
         (unsigned long)(late.memory / 1024));
}

class PiledUpChecksE2e : public SimulatorTest {};

TEST_F(PiledUpChecksE2e, FiveHundredTwentyGivenUpLeaveTheHostsPoolAndTheNextCheckFree) {
  ExpectSuccessOnly(Check("1234567", "secret"));  // WinINet and the pool in place
  const footprint::Footprint early = footprint::Measure();
  ASSERT_TRUE(sim::Reset());
  // The head trickles for 10 minutes, longer than the case.
  ASSERT_FALSE(sim::Post("/hang?ms=600000").is_null());

  Pile pile;
  pile.expected = ConnectionFailureText(ForBuild(12002, 12030));
  pile.longest = ForBuild(61.0, 12.0);
  host::RunOnThreads(Callers, CheckOneAfterAnother, &pile);
  ASSERT_EQ(pile.next.load(), Callers) << "not every caller started";
  EXPECT_EQ(pile.wrong.load(), 0) << "first wrong: " << pile.firstWrong;
  EXPECT_EQ(sim::Get("/stats?log=0").at("request_count"), Callers * ChecksEach);
  const footprint::Footprint piled = footprint::Measure();

  EXPECT_TRUE(host_work::StartsWithin(5000)) << "the host's own work waited";
  const CheckResult good = Check("1234567", "secret");
  ExpectSuccessOnly(good);
  EXPECT_LT(good.seconds, 20) << "the good check waited";

  // The server closes every connection of the web form's port.
  ASSERT_FALSE(sim::Post("/listen?port=80&on=0").is_null());
  ASSERT_FALSE(sim::Post("/listen?port=80&on=1").is_null());
  ExpectLetGo(early, piled, SettledFrom(early));
  ExpectSuccessOnly(Check("1234567", "secret"));
}

}  // namespace
}  // namespace e2e

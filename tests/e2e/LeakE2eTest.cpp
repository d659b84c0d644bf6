// A thousand checks in one process leave its handle count and private
// memory within a small fixed bound of where they were after the first ten.
#include <windows.h>
#include <psapi.h>

#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/LoadAccounts.h"

namespace e2e {
namespace {

struct Footprint {
  DWORD handles = 0;
  SIZE_T privateBytes = 0;
};

// Kernel handles counted by asking the handle table about every value,
// which works the same under Wine, whose handle-count query is a stub.
DWORD CountHandles() {
  DWORD count = 0, flags = 0;
  for (uintptr_t value = 4; value < 0x10000; value += 4)
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  return count;
}

Footprint Measure() {
  Footprint f;
  f.handles = CountHandles();
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    f.privateBytes = counters.PagefileUsage;  // the process's private bytes
  return f;
}

void CheckAccount(int i, int& wrong) {
  const load::Expected e = (i % 2) ? load::CardAccount(i % 1000) : load::WebAccount(i % 1000);
  const CheckResult r = Check(e.login, e.password);
  if (r.result != -1 || r.money != e.money || r.tariff != e.tariff) ++wrong;
}

class LeakE2e : public SimulatorTest {};

TEST_F(LeakE2e, AThousandChecksKeepHandlesAndMemoryWithinABound) {
  int wrong = 0;
  for (int i = 0; i < 10; ++i) CheckAccount(i, wrong);
  const Footprint early = Measure();
  for (int i = 10; i < 1000; ++i) CheckAccount(i, wrong);
  const Footprint late = Measure();
  EXPECT_EQ(wrong, 0);
  ASSERT_GT(early.handles, 0u);
  ASSERT_GT(early.privateBytes, 0u);
  EXPECT_LE(late.handles, early.handles + 16u)
      << "handles " << early.handles << " -> " << late.handles;
  EXPECT_LE(late.privateBytes, early.privateBytes + 4u * 1024 * 1024)
      << "private bytes " << early.privateBytes << " -> " << late.privateBytes;
  printf("[ footprint ] after 10 checks: %lu handles, %lu KiB; after 1000: %lu handles, %lu KiB\n",
         early.handles, (unsigned long)(early.privateBytes / 1024), late.handles,
         (unsigned long)(late.privateBytes / 1024));
}

}  // namespace
}  // namespace e2e

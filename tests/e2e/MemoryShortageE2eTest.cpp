// A host whose address space is all but used up: a check that cannot get
// the memory it needs fails with the connection-failure text, never with a
// wrong balance, a wrong text or a dead host, and once memory is back the
// same check succeeds. The 32-bit DLL has its own small address space; the
// Linux library gets one from a lowered limit (AddressSpace.h), except
// under a sanitizer.
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "host/loader/CodePage.h"
#include "tests/e2e/AddressSpace.h"
#include "tests/e2e/E2eSupport.h"

namespace e2e {
namespace {

// Takes every block of the address space that malloc gives, largest
// first, then gives back about `leave` bytes in pieces of 4 KiB, enough
// for a check's small texts but not for its 1 MiB reply. All is freed when
// the object goes.
class AddressSpaceHog {
 public:
  explicit AddressSpaceHog(size_t leave) {
    blocks_.reserve(1 << 16);  // taken first: no allocation while memory is short
    for (size_t size = 64u << 20; size >= 4096; size /= 2)
      while (blocks_.size() < blocks_.capacity()) {
        void* block = malloc(size);
        if (!block) break;
        blocks_.push_back(block);
      }
    for (size_t given = 0; given < leave && !blocks_.empty(); given += 4096) {
      free(blocks_.back());
      blocks_.pop_back();
    }
  }
  ~AddressSpaceHog() {
    for (void* block : blocks_) free(block);
  }
  AddressSpaceHog(const AddressSpaceHog&) = delete;
  AddressSpaceHog& operator=(const AddressSpaceHog&) = delete;

 private:
  std::vector<void*> blocks_;
};

class MemoryShortageE2e : public SimulatorTest {};

// What a lowered limit leaves above the process's size: room for the hog's
// own list and the largest blocks, all of which the hog then takes.
constexpr unsigned long long Headroom = 256ull << 20;

TEST_F(MemoryShortageE2e, ACheckShortOfMemoryFailsAndTheHostLivesOn) {
  {
    const e2e::AddressSpaceLimit probe(Headroom);
    if (!probe.Unavailable().empty()) GTEST_SKIP() << probe.Unavailable();
  }
  // One check first, so that the platform's own start-up is done.
  ExpectSuccessOnly(Check("1234567", "secret"));
  // The reply holds its code first and its values after 1 MiB of padding:
  // a module that kept what it could read would report a balance of 0.
  // With more memory left the check may succeed, and then with its values.
  for (size_t leave : {64u << 10, 256u << 10, 1u << 20, 4u << 20, 16u << 20}) {
    CheckResult r;
    {
      const AddressSpaceLimit limit(Headroom);
      AddressSpaceHog hog(leave);
      r = Check("big1m_code_first", "x");
    }
    // The test's own conversion of the text to UTF-8 may have found no
    // memory either: convert the module's bytes again now that it is back.
    r.error = host::ModuleToUtf8(r.errorBytes.c_str());
    SCOPED_TRACE(leave);
    printf("[ result ] %u KiB left: %s\n", (unsigned)(leave >> 10),
           r.result ? ("success, money " + std::to_string(r.money)).c_str() : r.error.c_str());
    if (r.result == 0 || leave == (64u << 10)) {
      ExpectFailureOnly(r);
      EXPECT_TRUE(IsConnectionFailure(r.error)) << r.error;
    } else {
      ExpectSuccessOnly(r);
      EXPECT_EQ(r.money, 1048.576);
    }
  }
  const CheckResult again = Check("big1m_code_first", "x");
  ExpectSuccessOnly(again);
  EXPECT_EQ(again.money, 1048.576);
}

}  // namespace
}  // namespace e2e

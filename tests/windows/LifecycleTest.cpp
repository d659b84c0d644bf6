// InitModule and UnloadModule do nothing and return 0; the other exports
// work the same before and after them.
#include <cstdint>

#include "SentinelBuffer.h"
#include "VornLibrary.h"

namespace {

class Lifecycle : public VornTest {};

TEST_F(Lifecycle, InitModuleReturnsZeroWhateverItsArgument) {
  for (uint32_t argument : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Vorn().InitModule(argument), 0) << argument;
  }
}

TEST_F(Lifecycle, UnloadModuleReturnsZeroAndTheModuleStillWorks) {
  EXPECT_EQ(Vorn().UnloadModule(), 0);
  EXPECT_EQ(Vorn().UnloadModule(), 0);

  SentinelBuffer name, guid, description;
  EXPECT_EQ(Vorn().GetModuleInfo(name.Data(), name.Capacity(), guid.Data(),
                                 guid.Capacity(), description.Data(),
                                 description.Capacity()),
            VORN_TRUE);
  EXPECT_TRUE(guid.Holds("{7A06F969-D238-4F16-9F7F-72B180868DE5}"));
}

}  // namespace

// GetModuleInfo: the name, identifier and description in code page 1251.
#include "Cp1251.h"
#include "SentinelBuffer.h"
#include "VornLibrary.h"
#include "module/resources/texts.h"

namespace {

class ModuleInfo : public VornTextTest {};

TEST_F(ModuleInfo, WritesNameIdentifierAndDescription) {
  const std::string moduleName = Cp1251(VORN_TEXT_0);
  ASSERT_EQ(moduleName.size(), 4u);
  ASSERT_EQ(Cp1251(VORN_TEXT_1).size(), 45u);

  SentinelBuffer name, guid, description;
  EXPECT_EQ(Vorn().GetModuleInfo(name.Data(), name.Capacity(), guid.Data(),
                                 guid.Capacity(), description.Data(),
                                 description.Capacity()),
            VORN_TRUE);
  EXPECT_TRUE(name.Holds(moduleName));
  EXPECT_TRUE(guid.Holds("{7A06F969-D238-4F16-9F7F-72B180868DE5}"));
  EXPECT_TRUE(description.Holds(WithArgument(Cp1251(VORN_TEXT_1), moduleName)));
}

}  // namespace

// GetModuleHints: the two field hints and the password-recovery address.
#include "Cp1251.h"
#include "SentinelBuffer.h"
#include "VornLibrary.h"
#include "module/FixedAddresses.h"
#include "module/resources/texts.h"

namespace {

class ModuleHints : public VornTextTest {};

TEST_F(ModuleHints, WritesBothHintsAndTheRecoveryAddress) {
  const std::string passwordHint = Cp1251(VORN_TEXT_3);
  ASSERT_EQ(passwordHint.size(), 143u);

  SentinelBuffer login, password, recovery;
  EXPECT_EQ(Vorn().GetModuleHints(login.Data(), login.Capacity(), password.Data(),
                                  password.Capacity(), recovery.Data(),
                                  recovery.Capacity()),
            VORN_TRUE);
  EXPECT_TRUE(login.Holds(Cp1251(VORN_TEXT_2)));  // <b> markup passed through
  EXPECT_TRUE(password.Holds(passwordHint));
  EXPECT_TRUE(recovery.Holds("https://" VORN_ACCOUNT_HOST "/login/Restore.aspx"));
}

}  // namespace

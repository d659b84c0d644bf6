// What libvorn.so hands a host besides balances: the module's texts in
// code page 1251, byte for byte as the DLL gives them, a null icon and
// menu (no window system), and payment pages opened through xdg-open. The
// library ($VORN_MODULE) is loaded as the end-to-end tests load it, through
// the hosts' loader seam.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "module/FixedAddresses.h"
#include "module/resources/texts.h"
#include "tests/e2e/Module.h"

namespace {

using module_under_test::ModuleText;
using module_under_test::Module;

class ModuleTexts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Module().GetModuleInfo, nullptr); }
};

TEST_F(ModuleTexts, AreTheStringTablesTextsInCodePage1251) {
  char name[64], guid[64], description[256];
  EXPECT_EQ(Module().GetModuleInfo(name, sizeof name, guid, sizeof guid, description,
                                   sizeof description),
            -1);
  EXPECT_EQ(std::string(name), "\xC2\xCE\xD0\xCD");  // ВОРН
  EXPECT_EQ(std::string(guid), module::ModuleGuidText);
  std::string expected = ModuleText(VORN_TEXT_1);
  expected.replace(expected.find("%s"), 2, name);
  EXPECT_EQ(std::string(description), expected);

  char login[1024], password[1024], recovery[256];
  EXPECT_EQ(Module().GetModuleHints(login, sizeof login, password, sizeof password, recovery,
                                    sizeof recovery),
            -1);
  EXPECT_EQ(std::string(login), ModuleText(VORN_TEXT_2));
  EXPECT_EQ(std::string(password), ModuleText(VORN_TEXT_3));
  EXPECT_EQ(std::string(recovery), module::RecoveryPage);
}

TEST_F(ModuleTexts, IconAndMenuAreNullWithoutAWindowSystem) {
  EXPECT_EQ(Module().GetModuleIcon(), nullptr);
  EXPECT_EQ(Module().GetModuleMenu(), nullptr);
}

// xdg-open is tests/linux/bin/xdg-open here, which writes the count of its
// arguments and each of them to $VORN_BROWSER_LOG; the module waits for
// it, so no child is left.
TEST_F(ModuleTexts, APaymentCommandOpensItsPageThroughXdgOpen) {
  const char* log = getenv("VORN_BROWSER_LOG");
  if (!log) GTEST_SKIP() << "VORN_BROWSER_LOG is not set";
  remove(log);
  EXPECT_EQ(Module().ProcessContextMenuCommand(40001, 0, 0, 0), 0);
  EXPECT_EQ(Module().ProcessContextMenuCommand(40008, 0, 0, 0), 0);
  std::ifstream opened(log);
  std::string line, lines;
  while (std::getline(opened, line)) lines += line + "\n";
  EXPECT_EQ(lines, "1\thttp://" VORN_PAYMENT_HOST "/payment/terminal\n");
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left behind";
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace

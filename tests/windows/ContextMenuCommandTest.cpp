// ProcessContextMenuCommand: the commands 40001 to 40007 open their payment
// pages through the system's browser launcher; other values open nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "BrowserLog.h"
#include "VornLibrary.h"
#include "module/FixedAddresses.h"

namespace {

constexpr unsigned kLaunchTimeoutMs = 30000;

struct PaymentCase {
  uint32_t command;
  const char* path;
};

constexpr PaymentCase kPayments[] = {
    {40001, "/payment/terminal"}, {40002, "/payment/mobile"},
    {40003, "/payment/cashbox"},  {40004, "/payment/esystem"},
    {40005, "/payment/credit"},   {40006, "/payment/bank"},
    {40007, "/payment/shop"},
};

std::string PaymentPage(const char* path) {
  return std::string("http://" VORN_PAYMENT_HOST) + path;
}

class ContextMenuCommand : public VornTest {
 protected:
  void SetUp() override {
    VornTest::SetUp();
    if (!BrowserLog::Available()) GTEST_SKIP() << "VORN_BROWSER_LOG is not set";
    BrowserLog::Clear();
  }
};

class PaymentCommand : public ContextMenuCommand,
                       public ::testing::WithParamInterface<PaymentCase> {};

TEST_P(PaymentCommand, OpensItsPaymentPage) {
  // The three trailing arguments are not read.
  EXPECT_EQ(Vorn().ProcessContextMenuCommand(GetParam().command, 1, 0xFFFFFFFFu, 7), 0);
  EXPECT_EQ(BrowserLog::WaitFor(1, kLaunchTimeoutMs),
            std::vector<std::string>{PaymentPage(GetParam().path)});
}

INSTANTIATE_TEST_SUITE_P(ContextMenuCommand, PaymentCommand,
                         ::testing::ValuesIn(kPayments),
                         [](const ::testing::TestParamInfo<PaymentCase>& info) {
                           return std::to_string(info.param.command);
                         });

// A browser that a non-command started would be logged before the one that
// the known command starts afterwards, so no waiting for nothing is needed.
TEST_F(ContextMenuCommand, OtherIdentifiersOpenNothing) {
  for (uint32_t command : {40000u, 40008u, 0u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Vorn().ProcessContextMenuCommand(command, 0, 0, 0), 0) << command;
  }
  ASSERT_EQ(Vorn().ProcessContextMenuCommand(40006, 0, 0, 0), 0);
  EXPECT_EQ(BrowserLog::WaitFor(1, kLaunchTimeoutMs),
            std::vector<std::string>{PaymentPage("/payment/bank")});
}

}  // namespace

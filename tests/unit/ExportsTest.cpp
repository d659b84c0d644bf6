// The exports over the fake platform: menu commands, sign-in data and the
// copies into host buffers.
#include <gtest/gtest.h>

#include <string.h>

#include "module/HostCopy.h"
#include "module/vorn_module.h"
#include "platform/fake/FakePlatform.h"

namespace {

// Calls the module's exported functions over the fake platform and compares their return values,
// the platform calls they made and the bytes they left in the caller's buffers. Tables of cases
// drive the tests of menu commands, sign-in data and buffer copies; two plain tests cover the
// resources and the lifecycle calls. The tests that read the fake's call record reset it first, so
// that they see only their own calls.
struct CommandCase {
  uint32_t command;
  const char* page;  // null: nothing opens
};

// GoogleTest finds this overload by the argument's type and prints the command number in test
// output instead of the raw bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.command; }

class MenuCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(MenuCommand, OpensItsPaymentPageMaximisedOrNothing) {
  fake::Reset();
  EXPECT_EQ(ProcessContextMenuCommand(GetParam().command, 1, 2, 3), 0);
  if (!GetParam().page) {
    EXPECT_TRUE(fake::ShellOpened().empty());
    return;
  }
  // The whole list is compared, so a second ShellExecuteA call would fail the test too. The
  // closing 3 is the show command for a maximised window.
  const std::vector<std::string> expected = {
      std::string("ShellExecuteA(null, \"open\", \"") + GetParam().page +
      "\", null, null, 3)"};
  EXPECT_EQ(fake::CallsStartingWith("ShellExecuteA"), expected);
}

// 40000 and 40008 are the neighbours just outside the range that opens pages. 4294967295 would be
// -1 if the command were ever handled as signed.
INSTANTIATE_TEST_SUITE_P(
    Commands, MenuCommand,
    ::testing::Values(CommandCase{40001, "http://pay.vorn.example/payment/terminal"},
                      CommandCase{40002, "http://pay.vorn.example/payment/mobile"},
                      CommandCase{40003, "http://pay.vorn.example/payment/cashbox"},
                      CommandCase{40004, "http://pay.vorn.example/payment/esystem"},
                      CommandCase{40005, "http://pay.vorn.example/payment/credit"},
                      CommandCase{40006, "http://pay.vorn.example/payment/bank"},
                      CommandCase{40007, "http://pay.vorn.example/payment/shop"},
                      CommandCase{40000, nullptr}, CommandCase{40008, nullptr},
                      CommandCase{0, nullptr}, CommandCase{4294967295u, nullptr}));

struct SignInCase {
  const char* login;
  const char* url;
  const char* postData;
};

void PrintTo(const SignInCase& c, std::ostream* os) { *os << c.login; }

class SignIn : public ::testing::TestWithParam<SignInCase> {};

TEST_P(SignIn, GivesThePageAndFormDataOfTheAccountKind) {
  char url[128], post[128];
  // The password holds a separator and a %s, and is expected back unchanged: neither
  // percent-encoded nor filled in as a format.
  EXPECT_EQ(GetAccountURLAndPostData(GetParam().login, "p&=%s", url, sizeof url,
                                     post, sizeof post),
            -1);
  EXPECT_STREQ(url, GetParam().url);
  EXPECT_STREQ(post, GetParam().postData);
}

// Only the login of exactly ten digits gets the second address and no B1 field. Nine digits,
// eleven digits and an empty login all take the first.
INSTANTIATE_TEST_SUITE_P(
    Logins, SignIn,
    ::testing::Values(
        SignInCase{"123456789", "http://billing.vorn.example/v2/detect.asp",
                   "Login=123456789&Password=p&=%s&B1=."},
        SignInCase{"1234567890", "https://lk.vorn.example/login/default.aspx",
                   "Login=1234567890&Password=p&=%s"},
        SignInCase{"12345678901", "http://billing.vorn.example/v2/detect.asp",
                   "Login=12345678901&Password=p&=%s&B1=."},
        SignInCase{"", "http://billing.vorn.example/v2/detect.asp",
                   "Login=&Password=p&=%s&B1=."}));

struct CopyCase {
  uint32_t capacity;
  size_t written;  // bytes of text before the zero
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << "capacity" << c.capacity; }

class HostBuffer : public ::testing::TestWithParam<CopyCase> {};

TEST_P(HostBuffer, HoldsAtMostCapacityBytesWithTheZero) {
  char buffer[2048];
  // The filler differs from both the text's 't' and the zero, so any byte written behind the
  // terminator can be seen.
  memset(buffer, 0x5A, sizeof buffer);
  const std::string text(1500, 't');
  CopyToHost(buffer, GetParam().capacity, Text(text.c_str()));
  const size_t n = GetParam().written;
  EXPECT_EQ(std::string(buffer, n), text.substr(0, n));
  EXPECT_EQ(buffer[n], '\0');
  // ASSERT stops at the first changed byte, where EXPECT could report hundreds of them.
  for (size_t i = n + 1; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0x5A) << i;
}

// The text has 1500 bytes, so capacity 700 leaves 699 of them and the zero, while 1501 is the
// first that holds it all. Capacity 0 does not mean "write nothing": it gives 1023 bytes and the
// zero, so such a caller needs 1024 bytes of room.
INSTANTIATE_TEST_SUITE_P(Capacities, HostBuffer,
                         ::testing::Values(CopyCase{1, 0}, CopyCase{2, 1},
                                           CopyCase{700, 699}, CopyCase{1500, 1499},
                                           CopyCase{1501, 1500}, CopyCase{2000, 1500},
                                           CopyCase{0, 1023}));

TEST(Resources, IconAndMenuAreLoadedAnewAndNullOnFailure) {
  fake::Reset();
  void* first = GetModuleIcon();
  void* second = GetModuleIcon();
  EXPECT_NE(first, nullptr);
  // Two calls give two different handles, so the icon is not kept between calls.
  EXPECT_NE(first, second);
  EXPECT_EQ(fake::CallsStartingWith("LoadImageA")[0], "LoadImageA(1, 1, 16, 16, 0) -> icon1");
  EXPECT_NE(GetModuleMenu(), nullptr);
  // The fake numbers its handles in one sequence across kinds: icon1, icon2, then menu3. Another
  // load placed before this one would change the expected number.
  EXPECT_EQ(fake::CallsStartingWith("LoadMenuA")[0], "LoadMenuA(1) -> menu3");
  fake::Script().iconFails = true;
  fake::Script().menuFails = true;
  EXPECT_EQ(GetModuleIcon(), nullptr);
  EXPECT_EQ(GetModuleMenu(), nullptr);
}

TEST(Lifecycle, InitAndUnloadDoNothing) {
  EXPECT_EQ(InitModule(0), 0);
  EXPECT_EQ(InitModule(0xFFFFFFFFu), 0);
  EXPECT_EQ(UnloadModule(), 0);
}

}  // namespace

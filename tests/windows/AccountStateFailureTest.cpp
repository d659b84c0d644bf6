// GetAccountState when the query fails: 0, the connection-failure text in
// ErrorText within its capacity, and every other output as the host left
// it. Runs where no server can be reached (see tests/CMakeLists.txt), so
// whatever step fails, the text is string 4 with some error code.
#include <cstring>
#include <string>

#include "CapacityCases.h"
#include "Cp1251.h"
#include "SentinelBuffer.h"
#include "VornLibrary.h"
#include "module/resources/texts.h"

namespace {

// A web-form login and a card login: the two kinds of query.
constexpr const char* kLogins[] = {"123456789", "0123456789"};

// What the host had in its variables before the call.
constexpr double kHostAmount = -12345.5;
constexpr int32_t kHostDays = 0x5A5A5A5A;

struct Outputs {
  double money = kHostAmount, overdraft = kHostAmount, active = kHostAmount,
         minutes = kHostAmount;
  SentinelBuffer tariff;
  int32_t tariffDays = kHostDays, tariffDaysLeft = kHostDays;
  SentinelBuffer errorText;

  explicit Outputs(uint32_t errorCapacity = kAssumedCapacity) : errorText(errorCapacity) {}

  int32_t Query(const char* login) {
    return Vorn().GetAccountState(login, "password", &money, &overdraft, &active,
                                  &minutes, tariff.Data(), tariff.Capacity(),
                                  &tariffDays, &tariffDaysLeft, errorText.Data(),
                                  errorText.Capacity(), 0);
  }
};

// "<string 4 up to %d><optional minus><digits>." and nothing else.
::testing::AssertionResult IsConnectionFailure(const std::string& text) {
  const std::string format = Cp1251(VORN_TEXT_4);
  const std::string prefix = format.substr(0, format.find("%d"));
  const std::string suffix = format.substr(format.find("%d") + 2);
  if (text.compare(0, prefix.size(), prefix) != 0 || text.size() <= prefix.size() + suffix.size())
    return ::testing::AssertionFailure() << "not the connection-failure text";
  std::string code = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  if (code[0] == '-') code.erase(0, 1);
  if (code.empty() || code.find_first_not_of("0123456789") != std::string::npos ||
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
    return ::testing::AssertionFailure() << "no error code in its place";
  return ::testing::AssertionSuccess();
}

class AccountStateFailure : public VornTextTest {};

class FailedQuery : public AccountStateFailure,
                    public ::testing::WithParamInterface<const char*> {};

TEST_P(FailedQuery, ReturnsZeroAndWritesOnlyTheErrorText) {
  Outputs out;
  EXPECT_EQ(out.Query(GetParam()), VORN_FALSE);
  EXPECT_TRUE(IsConnectionFailure(out.errorText.Text()));
  EXPECT_TRUE(out.errorText.Holds(out.errorText.Text()));  // one zero, then untouched

  for (double amount : {out.money, out.overdraft, out.active, out.minutes}) {
    EXPECT_EQ(std::memcmp(&amount, &kHostAmount, sizeof amount), 0);
  }
  EXPECT_TRUE(out.tariff.Untouched());
  EXPECT_EQ(out.tariffDays, kHostDays);
  EXPECT_EQ(out.tariffDaysLeft, kHostDays);
}

INSTANTIATE_TEST_SUITE_P(AccountStateFailure, FailedQuery, ::testing::ValuesIn(kLogins),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::strlen(info.param) == 10 ? "CardLogin" : "FormLogin";
                         });

class ErrorTextCapacity : public AccountStateFailure,
                          public ::testing::WithParamInterface<CapacityCase> {};

// The whole text is learned from a first call with room to spare; the
// error code in it is the same on every call.
TEST_P(ErrorTextCapacity, TakesNoMoreThanItsCapacity) {
  Outputs whole;
  ASSERT_EQ(whole.Query(kLogins[0]), VORN_FALSE);
  const std::string text = whole.errorText.Text();
  ASSERT_TRUE(IsConnectionFailure(text));

  Outputs cut(CapacityFor(GetParam(), text.size()));
  EXPECT_EQ(cut.Query(kLogins[0]), VORN_FALSE);
  EXPECT_TRUE(cut.errorText.Holds(text));
  EXPECT_TRUE(cut.tariff.Untouched());
}

INSTANTIATE_TEST_SUITE_P(AccountStateFailure, ErrorTextCapacity,
                         ::testing::ValuesIn(kCapacityCases),
                         [](const ::testing::TestParamInfo<CapacityCase>& info) {
                           return CapacityName(info.param);
                         });

}  // namespace

// Card accounts against the simulator's card and phone services over HTTPS.
#include "tests/e2e/E2eSupport.h"

namespace e2e {
namespace {

// Runs one card check per test through the module, then compares the values it returned or the
// traffic the simulator recorded. The parameterised suite covers the values realm by realm; the
// plain fixture covers the order of calls, the shared connection and what a failing step does to
// the sign-off. Both rest on the reset before each test, without which the exact request, session
// and sign-off counts would include earlier checks.
class CardServiceE2e : public SimulatorTest {};

struct RealmCase {
  const char* card;
  const char* password;
  double money, overdraft;
  const char* tariffFrom;  // "comment" or "phone"
  int32_t days, daysLeft;
};

void PrintTo(const RealmCase& c, std::ostream* os) { *os << c.card; }

class CardRealmE2e : public SimulatorTest, public ::testing::WithParamInterface<RealmCase> {};

TEST_P(CardRealmE2e, ReadsTheValuesOfItsRealm) {
  const RealmCase& c = GetParam();
  const CheckResult r = Check(c.card, c.password);
  ExpectSuccessOnly(r);
  // Exact comparison holds because the amounts in the table, such as 201.25, have exact binary
  // forms.
  EXPECT_EQ(r.money, c.money);
  EXPECT_EQ(r.overdraft, c.overdraft);
  EXPECT_EQ(r.active, 0);
  EXPECT_EQ(r.minutes, 0);
  const std::string tariff = std::string(c.tariffFrom) == "phone"
                                 ? u8"\u0422\u0435\u043b\u0435\u0444\u043e\u043d \u041f\u043b\u044e\u0441"
                                 : sim::CardValue(c.card, "TARIF_PLAN_COMMENT");
  EXPECT_EQ(r.tariff, tariff);
  EXPECT_EQ(r.tariffDays, c.days);
  EXPECT_EQ(r.tariffDaysLeft, c.daysLeft);
}

// The last two rows test the request's encoding: markup characters and a space in the credentials,
// then a Cyrillic password.
INSTANTIATE_TEST_SUITE_P(
    Realms, CardRealmE2e,
    ::testing::Values(RealmCase{"5550000000", "realm0", 100.5, 0, "comment", -1, -1},
                      RealmCase{"5550000001", "realm1", 201.25, 150, "comment", -1, -1},
                      RealmCase{"5550000002", "demo", 310.75, 500, "comment", 30, 10},
                      RealmCase{"5550000003", "realm3", 45.5, 25, "phone", -1, -1},
                      RealmCase{"a&b<c>d ef", "p&ss<w>rd", 8.5, 1, "comment", -1, -1},
                      RealmCase{"5553000001", u8"\u043f\u0430\u0440\u043e\u043b\u044c", 9.5, 2,
                                "comment", -1, -1}));

TEST_F(CardServiceE2e, FirstThreeCallsShareOneConnectionAndTheSignOffEndsTheSession) {
  ExpectSuccessOnly(Check("5550000002", "demo"));
  const Json requests = sim::Requests();
  ASSERT_EQ(requests.size(), 4u);
  const char* const operations[] = {"GetRealmIdByCard", "LoginByRealmID2", "GetCardInfo",
                                    "Logoff"};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(requests.at(i).at("soap").at("operation"), operations[i]) << i;
  EXPECT_EQ(requests.at(0).at("conn"), requests.at(1).at("conn"));
  EXPECT_EQ(requests.at(1).at("conn"), requests.at(2).at("conn"));
  EXPECT_EQ(requests.at(1).at("soap").at("args").at("userIP"), "127.0.0.1");
  const Json sessions = sim::Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  const Json logoffs = sim::Logoffs();
  ASSERT_EQ(logoffs.size(), 1u);
  EXPECT_EQ(logoffs.at(0).at("sessionID"), sessions.at(0).at("sessionID"));
  EXPECT_EQ(logoffs.at(0).at("userIP"), sessions.at(0).at("userIP"));
  EXPECT_EQ(logoffs.at(0).at("matched"), true);
  // Allows one connection for the first three calls and a second for the sign-off.
  EXPECT_LE(sim::Counts(9001).connections, 2);
}

TEST_F(CardServiceE2e, AFailingSignInSendsNoSignOff) {
  const CheckResult r = Check("5559000001", "x");
  ExpectFailureOnly(r);
  EXPECT_TRUE(IsConnectionFailure(r.error)) << r.error;
  EXPECT_EQ(sim::Logoffs().size(), 0u);
  // The realm lookup and the refused sign-in; card information is never requested.
  EXPECT_EQ(sim::Counts(9001).requests, 2);
}

TEST_F(CardServiceE2e, AFailingSignOffFailsTheQueryWithinTheTimeOut) {
  const CheckResult r = Check("5559000002", "x");
  ExpectFailureOnly(r);
  EXPECT_TRUE(IsConnectionFailure(r.error)) << r.error;
  EXPECT_EQ(sim::Logoffs().size(), 1u);
  // Leaves room for one 10-second time-out, but not for two in a row.
  EXPECT_LT(r.seconds, 15.0);
}

TEST_F(CardServiceE2e, AFailedActiveServicesLookupStillSucceedsWithoutTariff) {
  const CheckResult r = Check("5559000003", "x");
  ExpectSuccessOnly(r);
  EXPECT_EQ(r.money, 3.5);
  // The tariff is written as an empty string, not left untouched: ExpectSuccessOnly has already
  // required the write.
  EXPECT_EQ(r.tariff, "");
  EXPECT_EQ(r.tariffDays, -1);
  EXPECT_EQ(sim::Logoffs().size(), 1u);
}

}  // namespace
}  // namespace e2e

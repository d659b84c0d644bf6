// libvorn.so against the simulator: a check of each kind of account, the
// requests as the servers saw them, and what each check costs in
// connections and TLS handshakes.
#include <gtest/gtest.h>

#include "module/resources/texts.h"
#include "tests/posix/LoadedModule.h"
#include "tests/posix/SimControl.h"

namespace {

using module_under_test::Check;
using module_under_test::CheckResult;
using module_under_test::Shared;
using module_under_test::Utf8FromCp1251;

class ModuleChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Shared().Complete()) << module_under_test::LibraryPath();
    ASSERT_TRUE(sim::Reset()) << "simulator unreachable";
  }
};

struct AccountCase {
  const char* login;
  const char* password;
  double money, overdraft, active, minutes;
  const char* tariff;  // UTF-8
  int32_t days, daysLeft;
};

void PrintTo(const AccountCase& c, std::ostream* os) { *os << c.login; }

class AccountKinds : public ModuleChecks, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountKinds, GiveTheAccountsValues) {
  const AccountCase& c = GetParam();
  const CheckResult r = Check(Shared(), c.login, c.password);
  ASSERT_EQ(r.result, -1) << Utf8FromCp1251(r.error);
  EXPECT_EQ(r.error, "") << "the error text stays untouched on success";
  EXPECT_EQ(r.money, c.money);
  EXPECT_EQ(r.overdraft, c.overdraft);
  EXPECT_EQ(r.active, c.active);
  EXPECT_EQ(r.minutes, c.minutes);
  EXPECT_EQ(Utf8FromCp1251(r.tariff), c.tariff);
  EXPECT_EQ(r.tariffDays, c.days);
  EXPECT_EQ(r.tariffDaysLeft, c.daysLeft);
}

// The web form (an ASCII login and a Cyrillic one, sent in CP1251) and the
// card service's four realms; the expected values are the simulator's
// data, as the Windows build's end-to-end tests read them.
INSTANTIATE_TEST_SUITE_P(
    Accounts, AccountKinds,
    ::testing::Values(
        AccountCase{"1234567", "secret", 152.4, 300, 1, 0, u8"Домашний 300", 30, 12},
        AccountCase{u8"абонент", u8"пароль", -15.5, 0, 0, 120.25, u8"Тариф ВОРН", 31, 0},
        AccountCase{"5550000000", "realm0", 100.5, 0, 0, 0, u8"Базовый", -1, -1},
        AccountCase{"5550000001", "realm1", 201.25, 150, 0, 0, u8"Карта 100", -1, -1},
        AccountCase{"5550000002", "demo", 310.75, 500, 0, 0, u8"Стандарт 30", 30, 10},
        AccountCase{"5550000003", "realm3", 45.5, 25, 0, 0, u8"Телефон Плюс", -1, -1}));

TEST_F(ModuleChecks, AWrongPasswordGivesTheServersMessage) {
  const CheckResult r = Check(Shared(), "1234567", "wrong");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(Utf8FromCp1251(r.error), u8"Неверный логин или пароль");
  EXPECT_EQ(r.money, -777.25) << "nothing but the error text is written on failure";
}

// A 301 is a status like any other: the module reports the connection
// failure with the code the platform holds after the status query (0, as
// under Wine), and its Location is never asked for.
TEST_F(ModuleChecks, ARedirectIsNotFollowed) {
  const CheckResult r = Check(Shared(), "status301", "x");
  EXPECT_EQ(r.result, 0);
  std::string expected = VORN_TEXT_4;
  expected.replace(expected.find("%d"), 2, "0");
  EXPECT_EQ(Utf8FromCp1251(r.error), expected);
  EXPECT_EQ(sim::Requests().size(), 1u);
}

// Every request goes out as the module builds it: POST, HTTP/1.0, the
// three lines the module adds, then the two that its flags stand for, and
// nothing else (no Expect, Accept or User-Agent).
TEST_F(ModuleChecks, RequestsGoOutExactlyAsTheModuleBuildsThem) {
  ASSERT_EQ(Check(Shared(), "1234567", "secret").result, -1);
  ASSERT_EQ(Check(Shared(), "5550000003", "realm3").result, -1);
  const sim::Json requests = sim::Requests();
  ASSERT_EQ(requests.size(), 6u);
  for (const sim::Json& request : requests) {
    const int port = request["port"];
    const std::string host = port == 80     ? "billing.vorn.example"
                             : port == 9001 ? "cards.vorn.example"
                                            : "phones.vorn.example";
    const std::string type = port == 80 ? "application/x-www-form-urlencoded"
                                        : "application/soap+xml; charset=utf-8";
    const std::string length = std::to_string(int(request["body_length"]));
    const sim::Json expected = sim::Json::array({sim::Json::array({"Host", host}),
                                                 sim::Json::array({"Content-Type", type}),
                                                 sim::Json::array({"Content-Length", length}),
                                                 sim::Json::array({"Cache-Control", "no-cache"}),
                                                 sim::Json::array({"Connection", "Keep-Alive"})});
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["version"], "HTTP/1.0") << "request " << request["seq"];
    EXPECT_EQ(request["headers"], expected) << "request " << request["seq"];
    EXPECT_EQ(request["tls"], port != 80);
  }
}

struct CostCase {
  const char* login;
  const char* password;
  long long connections, handshakes, requests;
};

void PrintTo(const CostCase& c, std::ostream* os) { *os << c.login; }

class CheckCosts : public ModuleChecks, public ::testing::WithParamInterface<CostCase> {};

// Within one check a connection is kept alive and reused: the first three
// card calls share one, and the sign-off, on a new connection handle to the
// same host and port, reuses it too. Only realm 3 needs a second server.
TEST_P(CheckCosts, AreOneConnectionPerServer) {
  const CostCase& c = GetParam();
  ASSERT_EQ(Check(Shared(), c.login, c.password).result, -1);
  const sim::Json stats = sim::Get("/stats");
  long long connections = 0, handshakes = 0, requests = 0;
  for (int port : {80, 9001, 9002}) {
    const sim::PortCounts counts = sim::Counts(stats, port);
    connections += counts.connections;
    handshakes += counts.handshakes;
    requests += counts.requests;
  }
  EXPECT_EQ(connections, c.connections);
  EXPECT_EQ(handshakes, c.handshakes);
  EXPECT_EQ(requests, c.requests);
  const sim::Json& log = stats["requests"];
  for (const sim::Json& request : log) {
    if (request["port"] == 9001) {
      EXPECT_EQ(request["conn"], log[0]["conn"]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CheckCosts,
                         ::testing::Values(CostCase{"1234567", "secret", 1, 0, 1},
                                           CostCase{"5550000000", "realm0", 1, 1, 4},
                                           CostCase{"5550000001", "realm1", 1, 1, 4},
                                           CostCase{"5550000002", "demo", 1, 1, 4},
                                           CostCase{"5550000003", "realm3", 2, 2, 5}));

}  // namespace

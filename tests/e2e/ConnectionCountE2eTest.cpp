// The connections and TLS handshakes one check costs, counted by the
// simulator: one kept-alive connection per server, which the first three
// card calls and the sign-off share; only realm 3 needs a second server.
#include "tests/e2e/E2eSupport.h"

namespace e2e {
namespace {

struct CostCase {
  const char* login;
  const char* password;
  long long connections, handshakes, requests;  // over all ports
};

void PrintTo(const CostCase& c, std::ostream* os) { *os << c.login; }

// libvorn.so keeps its kept-alive connections per check, so every check
// opens its own: exactly the case's counts, the first check in the process
// and every later one. Wine's WinINet pools them for the whole process, so
// that a check may find the socket of an earlier one and open fewer: at
// most the case's counts.
enum class Bound { Exactly, AtMost };
const Bound kConnectionBound = ForBuild(Bound::AtMost, Bound::Exactly);

void ExpectCount(long long seen, long long expected, const char* what, int round) {
  if (kConnectionBound == Bound::Exactly) {
    EXPECT_EQ(seen, expected) << what << ", check " << round;
  } else {
    EXPECT_LE(seen, expected) << what << ", check " << round;
  }
}

class ConnectionCount : public SimulatorTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(ConnectionCount, IsTheLeastTheProtocolAllows) {
  const CostCase& c = GetParam();
  // Twice: a check that may find sockets pooled by the one before.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(sim::Reset());
    ExpectSuccessOnly(Check(c.login, c.password));
    const sim::PortCounts total = sim::TotalCounts({80, 9001, 9002});
    ExpectCount(total.connections, c.connections, "connections", round);
    ExpectCount(total.handshakes, c.handshakes, "TLS handshakes", round);
    EXPECT_EQ(total.requests, c.requests) << "check " << round;
    // Every call to the card server on the connection of the first.
    const Json requests = sim::Requests();
    for (const Json& request : requests)
      if (request.at("port") == 9001) {
        EXPECT_EQ(request.at("conn"), requests.at(0).at("conn"))
            << request.at("soap").value("operation", "") << ", check " << round;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionCount,
                         ::testing::Values(CostCase{"1234567", "secret", 1, 0, 1},
                                           CostCase{"5550000000", "realm0", 1, 1, 4},
                                           CostCase{"5550000001", "realm1", 1, 1, 4},
                                           CostCase{"5550000002", "demo", 1, 1, 4},
                                           CostCase{"5550000003", "realm3", 2, 2, 5}));

}  // namespace
}  // namespace e2e

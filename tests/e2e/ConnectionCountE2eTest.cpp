// The connections and TLS handshakes one check costs, counted by the
// simulator: the three first card calls share one kept-alive connection,
// and the platform may hand later connection handles the same socket.
#include "tests/e2e/E2eSupport.h"

namespace e2e {
namespace {

struct CostCase {
  const char* login;
  const char* password;
  long long maxConnections;  // over all ports
  long long requests;
};

void PrintTo(const CostCase& c, std::ostream* os) { *os << c.login; }

class ConnectionCount : public SimulatorTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(ConnectionCount, IsTheLeastTheProtocolAllows) {
  const CostCase& c = GetParam();
  // Twice: the first check in the process, and one that may find sockets
  // pooled by the first.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(sim::Reset());
    ExpectSuccessOnly(Check(c.login, c.password));
    const sim::PortCounts total = sim::TotalCounts({80, 9001, 9002});
    EXPECT_LE(total.connections, c.maxConnections) << "round " << round;
    EXPECT_LE(total.handshakes, c.maxConnections) << "round " << round;
    EXPECT_EQ(total.requests, c.requests) << "round " << round;
  }
  const Json requests = sim::Requests();
  if (c.requests >= 3 && requests.Size() >= 3) {
    EXPECT_EQ(requests[0]["conn"].Int(), requests[1]["conn"].Int());
    EXPECT_EQ(requests[0]["conn"].Int(), requests[2]["conn"].Int());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionCount,
                         ::testing::Values(CostCase{"1234567", "secret", 1, 1},
                                           CostCase{"5550000000", "realm0", 2, 4},
                                           CostCase{"5550000001", "realm1", 2, 4},
                                           CostCase{"5550000002", "demo", 2, 4},
                                           CostCase{"5550000003", "realm3", 3, 5}));

}  // namespace
}  // namespace e2e

// Every request goes out as the module builds it: POST, the three lines
// the module adds (Host, Content-Type, Content-Length), then the two that
// its flags stand for (Cache-Control and Connection), and nothing else: no
// Expect, Accept or User-Agent line.
#include <string>

#include "tests/e2e/E2eSupport.h"

namespace e2e {
namespace {

// The request line's version and the header lines the server must see.
struct Lines {
  std::string version;
  Json headers;
};

// The module sends the sign-in and the card information on the request
// handle of the realm lookup. libvorn.so sends each as it sent the first.
// Wine's WinINet sends a request sent again on a handle as HTTP/1.1, and
// moves the Content-Length line that the module replaced to the end of the
// module's lines.
Lines Expected(const Json& request) {
  const int port = request.at("port");
  const std::string host = port == 80     ? "billing.vorn.example"
                           : port == 9001 ? "cards.vorn.example"
                                          : "phones.vorn.example";
  const std::string type = port == 80 ? "application/x-www-form-urlencoded"
                                      : "application/soap+xml; charset=utf-8";
  const std::string length = std::to_string(request.at("body_length").get<int>());
  const std::string operation =
      request.contains("soap") ? request.at("soap").value("operation", "") : "";
  const bool sentAgain = operation == "LoginByRealmID2" || operation == "GetCardInfo";
  const Json hostLine = Json::array({"Host", host}), typeLine = Json::array({"Content-Type", type}),
             lengthLine = Json::array({"Content-Length", length}),
             cacheLine = Json::array({"Cache-Control", "no-cache"}),
             connectionLine = Json::array({"Connection", "Keep-Alive"});
  if (kBuild == Build::Windows && sentAgain)
    return {"HTTP/1.1", Json::array({hostLine, typeLine, cacheLine, lengthLine, connectionLine})};
  return {"HTTP/1.0", Json::array({hostLine, typeLine, lengthLine, cacheLine, connectionLine})};
}

class RequestLinesE2e : public SimulatorTest {};

TEST_F(RequestLinesE2e, RequestsGoOutExactlyAsTheModuleBuildsThem) {
  ExpectSuccessOnly(Check("1234567", "secret"));
  ExpectSuccessOnly(Check("5550000003", "realm3"));
  const Json requests = sim::Requests();
  ASSERT_EQ(requests.size(), 6u);
  for (const Json& request : requests) {
    const Lines expected = Expected(request);
    const Json seq = request.at("seq");
    EXPECT_EQ(request.at("method"), "POST") << "request " << seq;
    EXPECT_EQ(request.at("version"), expected.version) << "request " << seq;
    EXPECT_EQ(request.at("headers"), expected.headers) << "request " << seq;
    EXPECT_EQ(request.at("tls"), request.at("port") != 80) << "request " << seq;
  }
}

}  // namespace
}  // namespace e2e

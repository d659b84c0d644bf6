// platform/linux/ itself against the simulator and small servers of the
// tests' own, with the arguments that the core passes: time-outs handed
// down and overridden, header lines added and replaced as the server sees
// them, a send that returns with the response's head while the body is
// pulled piece by piece, the raw head as it came, proxies from the
// environment, and xdg-open without a shell.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <fstream>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/linux/LocalServer.h"
#include "tests/e2e/Simulator.h"
#include "tests/e2e/linux/ProcStatus.h"

namespace {

using namespace platform;

constexpr uint32_t kModuleFlags = 0x84400000u;  // reload, no cache write, keep-alive

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// A session, a connection to the web form's host and one request on it.
struct Exchange {
  InetHandle session = nullptr, connection = nullptr, request = nullptr;

  Exchange() {
    session = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    connection = InternetConnectA(session, "billing.vorn.example", 80, nullptr, nullptr,
                                  INTERNET_SERVICE_HTTP, 0, 0);
    request = HttpOpenRequestA(connection, "POST", "/v2/VORNOnLine/v2/get_card_info.asp",
                               "HTTP/1.0", nullptr, nullptr, kModuleFlags, 0);
  }
  ~Exchange() {
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
  }
  bool Add(const char* line, uint32_t modifiers) {
    return HttpAddRequestHeadersA(request, line, static_cast<uint32_t>(strlen(line)), modifiers);
  }
  bool Send(const std::string& body) {
    return HttpSendRequestA(request, nullptr, 0, body.data(), static_cast<uint32_t>(body.size()));
  }
  uint32_t Status() {
    uint32_t status = 0;
    HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status);
    return status;
  }
  // The raw head as the backend received it.
  std::string Head() {
    char text[8192];
    uint32_t length = sizeof text;
    if (!HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, text, &length)) return "";
    return std::string(text, length);
  }
  // The Content-Length of the head, or -1 when it has none.
  long ContentLength() {
    const std::string head = Head();
    const size_t at = head.find("\r\nContent-Length:");
    return at == std::string::npos ? -1 : strtol(head.c_str() + at + 17, nullptr, 10);
  }
};

std::string WebBody(const char* login) {
  return std::string("Login=") + login + "&Password=" + std::string(32, '0') + "\r\n";
}

class Backend : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::Reset()) << "simulator unreachable"; }
  void TearDown() override { sim::Reset(); }
};

// The server never answers; the time-out that ends the wait is the
// request's own where it has one, else the session's.
TEST_F(Backend, TimeOutsComeFromTheSessionUnlessTheRequestSetsItsOwn) {
  const struct {
    uint32_t session, request;  // receive time-outs; 0: not set
    double seconds;
  } cases[] = {{1500, 0, 1.5}, {20000, 800, 0.8}};
  for (const auto& c : cases) {
    Exchange e;
    InternetSetOptionA(e.session, INTERNET_OPTION_RECEIVE_TIMEOUT, c.session);
    if (c.request) InternetSetOptionA(e.request, INTERNET_OPTION_RECEIVE_TIMEOUT, c.request);
    const double start = Now();
    EXPECT_FALSE(e.Send(WebBody("hang_status")));
    const double seconds = Now() - start;
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);
    EXPECT_GE(seconds, c.seconds - 0.05);
    EXPECT_LT(seconds, c.seconds + 1.0);
  }
}

// The module's lines in the order it adds them, then the two that its
// flags stand for; a line replaced for a further send on the request
// changes in place.
TEST_F(Backend, AddedLinesGoOutInOrderAndAReplacedOneChangesInPlace) {
  Exchange e;
  EXPECT_TRUE(e.Add("Host: billing.vorn.example\r\n", HTTP_ADDREQ_FLAG_ADD));
  EXPECT_TRUE(e.Add("Content-Type: text/x-test\r\n", HTTP_ADDREQ_FLAG_ADD));
  EXPECT_TRUE(e.Add("Content-Length: 3\r\n", HTTP_ADDREQ_FLAG_ADD));
  ASSERT_TRUE(e.Send("a=1"));
  EXPECT_TRUE(e.Add("content-length: 4\r\n", HTTP_ADDREQ_FLAG_REPLACE));
  ASSERT_TRUE(e.Send("b=22"));
  const sim::Json requests = sim::Requests();
  ASSERT_EQ(requests.size(), 2u);
  auto lines = [](const sim::Json& request) {
    std::string all;
    for (const sim::Json& header : request["headers"])
      all += header[0].get<std::string>() + ": " + header[1].get<std::string>() + "\n";
    return all;
  };
  const std::string head = "Host: billing.vorn.example\nContent-Type: text/x-test\n";
  const std::string tail = "Cache-Control: no-cache\nConnection: Keep-Alive\n";
  EXPECT_EQ(lines(requests[0]), head + "Content-Length: 3\n" + tail);
  EXPECT_EQ(lines(requests[1]), head + "content-length: 4\n" + tail);
  EXPECT_EQ(requests[1]["version"], "HTTP/1.0");
  EXPECT_EQ(requests[1]["body"], "b=22");
}

// The server sends its head and half the body, then holds the connection:
// the send returns at once with the status, the first half can be read,
// and the read after it ends with the receive time-out.
TEST_F(Backend, TheSendReturnsWithTheHeadWhileTheBodyIsStillComing) {
  Exchange e;
  InternetSetOptionA(e.request, INTERNET_OPTION_RECEIVE_TIMEOUT, 1000);
  const double start = Now();
  ASSERT_TRUE(e.Send(WebBody("hang_body")));
  EXPECT_LT(Now() - start, 0.5);
  EXPECT_EQ(e.Status(), 200u);
  const long length = e.ContentLength();
  EXPECT_GT(length, 0);
  uint32_t available = 0;
  ASSERT_TRUE(InternetQueryDataAvailable(e.request, &available, 0, 0));
  EXPECT_EQ(available, static_cast<uint32_t>(length / 2));
  char buffer[4096];
  uint32_t read = 0;
  ASSERT_TRUE(InternetReadFile(e.request, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, length / 2);
  const double waited = Now();
  EXPECT_FALSE(InternetReadFile(e.request, buffer, sizeof buffer, &read));
  EXPECT_EQ(GetLastError(), 10060u);
  EXPECT_NEAR(Now() - waited, 1.0, 0.5);
}

// A head that trickles in, one short header line after another, never
// leaves the connection silent for long; the send still ends when the
// receive time-out has passed since the request went out.
TEST_F(Backend, ATricklingHeadEndsWithTheReceiveTimeOut) {
  local::Server trickle(80, [](int socket) {
    local::ReadRequest(socket);
    if (!local::SendAll(socket, "HTTP/1.1 200 OK\r\n")) return;
    for (int n = 0; local::SendAll(socket, "X-" + std::to_string(n) + ": n\r\n"); ++n) {
      struct timespec gap = {0, 200 * 1000 * 1000};
      nanosleep(&gap, nullptr);
    }
  });
  ASSERT_TRUE(trickle.Listening());
  ASSERT_TRUE(sim::PointHost("billing.vorn.example", local::Address));
  Exchange e;
  InternetSetOptionA(e.request, INTERNET_OPTION_RECEIVE_TIMEOUT, 1500);
  const double start = Now();
  EXPECT_FALSE(e.Send(WebBody("x")));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);
  EXPECT_NEAR(Now() - start, 1.5, 0.5);
}

// The head of the final response, each line as it came: an interim
// 100 Continue is dropped, bare line feeds and an empty reason stay, and
// a buffer too small is told the size it needs.
TEST_F(Backend, TheRawHeadIsTheFinalResponsesAsReceived) {
  const std::string head = "HTTP/1.1 200 \nX-One: 1\r\nContent-Length:  2 \n\n";
  local::Server server(80, [&](int socket) {
    local::ReadRequest(socket);
    local::SendAll(socket, "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\n" + head + "ok");
  });
  ASSERT_TRUE(server.Listening());
  ASSERT_TRUE(sim::PointHost("billing.vorn.example", local::Address));
  Exchange e;
  ASSERT_TRUE(e.Send(WebBody("x")));
  uint32_t needed = 0;
  EXPECT_FALSE(HttpQueryInfoA(e.request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, head.size() + 1);
  std::string text(needed, '\0');
  uint32_t length = needed;
  ASSERT_TRUE(HttpQueryInfoA(e.request, HTTP_QUERY_RAW_HEADERS_CRLF, &text[0], &length));
  EXPECT_EQ(text.substr(0, length), head);
}

// The body, read until the client says it has ended.
std::string ReadToTheEnd(InetHandle request) {
  std::string body;
  char buffer[4096];
  uint32_t read = 0;
  while (InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0)
    body.append(buffer, read);
  return body;
}

// Heads that libcurl frames no body by reach the core as they came, the
// body then ending with the connection: a status line alone, a
// Content-Length with a blank before its colon. An empty body ends at once.
TEST_F(Backend, HeadsWithoutFramingComeAsReceivedAndTheBodyEndsWithTheConnection) {
  const std::string digestOfX = "9DD4E461268C8034F5C8564E155C67A6";
  const struct {
    const char* login;
    const char* line;  // in the head, with its CR LF
  } cases[] = {
      {"wire_no_header_lines", "HTTP/1.0 200 OK\r\n\r\n"},
      {"wire_length_blank_before_colon", "\r\nContent-Length : "},
      {"empty200", "\r\nContent-Length: 0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.login);
    Exchange e;
    ASSERT_TRUE(e.Send(std::string("Login=") + c.login + "&Password=" + digestOfX + "\r\n"));
    const std::string head = e.Head();
    EXPECT_NE(head.find(c.line), std::string::npos) << head;
    uint32_t available = 1;
    ASSERT_TRUE(InternetQueryDataAvailable(e.request, &available, 0, 0));
    const std::string body = ReadToTheEnd(e.request);
    if (std::string(c.login) == "empty200") {
      EXPECT_EQ(available, 0u);
      EXPECT_EQ(body, "");
    } else {
      ASSERT_GT(body.size(), 14u);
      EXPECT_EQ(body.substr(body.size() - 14), "</card_info>\r\n");
      EXPECT_NE(body.find("<money>31.5</money>"), std::string::npos);
    }
    const size_t announced = head.find("Content-Length : ");
    if (announced != std::string::npos) {
      EXPECT_EQ(strtoul(head.c_str() + announced + 17, nullptr, 10), body.size());
    }
  }
}

// A head that never ends, as fast as it comes: the send fails once the
// head passes what is kept, as a response that is not valid.
TEST_F(Backend, AnEndlessHeadEndsTheSendAsNoValidResponse) {
  local::Server server(80, [](int socket) {
    local::ReadRequest(socket);
    if (!local::SendAll(socket, "HTTP/1.1 200 OK\r\n")) return;
    const std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
    while (local::SendAll(socket, line)) {
    }
  });
  ASSERT_TRUE(server.Listening());
  ASSERT_TRUE(sim::PointHost("billing.vorn.example", local::Address));
  Exchange e;
  const double start = Now();
  EXPECT_FALSE(e.Send(WebBody("x")));
  EXPECT_EQ(GetLastError(), 12152u);
  EXPECT_LT(Now() - start, 5.0);
}

// A body with no end: it is handed out in pieces as it is read, the
// client holds back what the reader has not asked for, and closing the
// request ends it.
TEST_F(Backend, AnEndlessBodyIsPulledPieceByPieceAndHeldBackWhenNotRead) {
  local::Server endless(80, [](int socket) {
    local::ReadRequest(socket);
    std::string piece(64 * 1024, 'x');
    if (!local::SendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n")) return;
    while (local::SendAll(socket, piece)) {
    }
  });
  ASSERT_TRUE(endless.Listening());
  ASSERT_TRUE(sim::PointHost("billing.vorn.example", local::Address));
  Exchange e;
  const double start = Now();
  ASSERT_TRUE(e.Send(WebBody("x")));
  EXPECT_LT(Now() - start, 1.0);
  EXPECT_EQ(e.ContentLength(), -1) << "no Content-Length was sent";
  static char buffer[64 * 1024];
  uint64_t total = 0;
  uint32_t largest = 0, read = 0;
  while (total < 8u * 1024 * 1024 && InternetReadFile(e.request, buffer, sizeof buffer, &read) &&
         read > 0) {
    total += read;
    if (read > largest) largest = read;
  }
  EXPECT_GE(total, 8u * 1024 * 1024);
  EXPECT_LE(largest, 16u * 1024) << "one of curl's pieces at a time";
  // The server goes on sending while nobody reads: the client does not
  // collect it.
  const long before = proc::StatusValue("VmRSS");
  struct timespec pause = {0, 500 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  ASSERT_TRUE(InternetReadFile(e.request, buffer, sizeof buffer, &read));
  EXPECT_LT(proc::StatusValue("VmRSS") - before, 1024) << before << " KiB before the pause";
}

// http_proxy names the proxy (the Linux form of the system's proxy
// settings); no_proxy exempts a host.
TEST_F(Backend, ProxiesComeFromTheEnvironment) {
  std::string seen;
  std::mutex mutex;
  local::Server proxy(3128, [&](int socket) {
    const std::string request = local::ReadRequest(socket);
    {
      std::lock_guard<std::mutex> lock(mutex);
      seen += request.substr(0, request.find("\r\n")) + "\n";
    }
    local::SendAll(socket, "HTTP/1.1 203 Proxied\r\nContent-Length: 2\r\n\r\nok");
  });
  ASSERT_TRUE(proxy.Listening());
  setenv("http_proxy", "http://127.0.0.5:3128", 1);
  {
    Exchange e;
    ASSERT_TRUE(e.Send(WebBody("x")));
    EXPECT_EQ(e.Status(), 203u);
  }
  setenv("no_proxy", "billing.vorn.example", 1);
  {
    Exchange e;
    ASSERT_TRUE(e.Send(WebBody("1234567")));
    EXPECT_EQ(e.Status(), 200u) << "the simulator, directly";
  }
  unsetenv("http_proxy");
  unsetenv("no_proxy");
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(seen, "POST http://billing.vorn.example/v2/VORNOnLine/v2/get_card_info.asp HTTP/1.0\n");
}

// The address reaches xdg-open as one argument, whatever it holds: no
// shell reads it. tests/linux/bin/xdg-open logs its arguments.
TEST(Shell, TheAddressIsOneArgumentOfXdgOpenAndNoChildIsLeft) {
  const char* log = getenv("VORN_BROWSER_LOG");
  if (!log) GTEST_SKIP() << "VORN_BROWSER_LOG is not set";
  remove(log);
  const std::string marker = std::string(log) + ".ran";
  const std::string address = "http://pay.vorn.example/a b;touch " + marker + " $(touch " +
                              marker + ") 'q\"";
  ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
  std::ifstream opened(log);
  std::string line;
  ASSERT_TRUE(std::getline(opened, line));
  EXPECT_EQ(line, "1\t" + address);
  struct stat info;
  EXPECT_NE(stat(marker.c_str(), &info), 0) << "something ran the address as a command";
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace

/*
 * Sends one control request over WinINet and parses the whole answer as JSON. Get and Post differ
 * only in the verb they hand to Call, which opens session, connection and request in that order,
 * each from the handle before it. When the request cannot be opened or sent, the result is a
 * default-constructed Json.
 */
#include "tests/e2e/SimControl.h"

#include <windows.h>
#include <wininet.h>

namespace sim {
namespace {

class Handle {
 public:
  explicit Handle(HINTERNET h) : h_(h) {}
  ~Handle() {
    if (h_) InternetCloseHandle(h_);
  }
  HINTERNET get() const { return h_; }

 private:
  HINTERNET h_;
};

Json Call(const char* verb, const std::string& path) {
  Handle session(InternetOpenA("e2e", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  Handle connection(InternetConnectA(session.get(), "127.0.0.1", 8099, nullptr, nullptr,
                                     INTERNET_SERVICE_HTTP, 0, 0));
  Handle request(HttpOpenRequestA(connection.get(), verb, path.c_str(), "HTTP/1.1", nullptr,
                                  nullptr, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE,
                                  0));
  if (!request.get() || !HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0)) return Json();
  std::string body;
  char buffer[8192];
  DWORD read = 0;
  // A successful read of zero bytes marks the end of the answer, so the loop tests both the result
  // and the count.
  while (InternetReadFile(request.get(), buffer, sizeof buffer, &read) && read > 0)
    body.append(buffer, read);
  return Json::Parse(body);
}

}  // namespace

Json Get(const std::string& path) { return Call("GET", path); }
Json Post(const std::string& path) { return Call("POST", path); }

}  // namespace sim

// The control API's transport on Windows: WinINet, with nothing cached.
#include "tests/e2e/SimControl.h"

#include <windows.h>
#include <wininet.h>

namespace sim {
namespace {

// Owns one WinINet handle. Copies are deleted because two owners would close the same handle
// twice. Locals are destroyed in reverse order, so in Call the request closes before its
// connection, and that before the session.
class Handle {
 public:
  explicit Handle(HINTERNET h) : h_(h) {}
  ~Handle() {
    if (h_) InternetCloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return h_; }

 private:
  HINTERNET h_;
};

}  // namespace

bool Call(const char* verb, const std::string& path, std::string* body) {
  Handle session(InternetOpenA("e2e", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  Handle connection(InternetConnectA(session.get(), kControlHost, kControlPort, nullptr,
                                     nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  Handle request(HttpOpenRequestA(connection.get(), verb, path.c_str(), "HTTP/1.1", nullptr,
                                  nullptr, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE,
                                  0));
  if (!request.get() || !HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0)) return false;
  // `size` goes in as the room in `status`; the number flag makes WinINet store a DWORD there
  // instead of text.
  DWORD status = 0, size = sizeof status;
  if (!HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                      &size, nullptr) ||
      status != 200)
    return false;
  // Reached only with status 200, so on a false return `body` keeps what it held before.
  body->clear();
  char buffer[8192];
  DWORD read = 0;
  // Ends at a read of zero bytes, the end of the answer, or at a failed read.
  while (InternetReadFile(request.get(), buffer, sizeof buffer, &read) && read > 0)
    body->append(buffer, read);
  return true;
}

}  // namespace sim

// Opening the session, connections and requests.
#include "http/HttpExchange.h"

// Opens the chain of handles that an exchange needs: the session first, a connection from it, then
// a request from the connection. Failures are not examined here, and closing each handle is left
// to the caller.
platform::InetHandle OpenSession() {
  return platform::InternetOpenA(nullptr, platform::INTERNET_OPEN_TYPE_PRECONFIG,
                                 nullptr, nullptr, 0);
}

void SetSessionTimeouts(platform::InetHandle session) {
  // These are the starting limits. BoundSendWaits later sets the request's own, which are shorter
  // once less than 10000 ms of the check remains.
  platform::InternetSetOptionA(session, platform::INTERNET_OPTION_CONNECT_TIMEOUT,
                               SessionTimeoutMs);
  platform::InternetSetOptionA(
      session, platform::INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, SessionTimeoutMs);
  platform::InternetSetOptionA(
      session, platform::INTERNET_OPTION_CONTROL_SEND_TIMEOUT, SessionTimeoutMs);
}

platform::InetHandle OpenConnection(platform::InetHandle session,
                                    const Text& host, uint16_t port) {
  return platform::InternetConnectA(session, host.CStr(), port, nullptr, nullptr,
                                    platform::INTERNET_SERVICE_HTTP, 0, 0);
}

platform::InetHandle OpenRequest(platform::InetHandle connection,
                                 const Text& objectPath, uint32_t extraFlags) {
  // The extra flags are combined with the base set, so a caller can add flags but not remove any.
  return platform::HttpOpenRequestA(connection, "POST", objectPath.CStr(),
                                    "HTTP/1.0", nullptr, nullptr,
                                    BaseRequestFlags | extraFlags, 0);
}

// The HTTP exchange over the platform's internet client: session,
// connection and POST request, the three request headers, the send, the
// whole response, its conversion to text, and the connection-failure text.
#pragma once

#include <stdint.h>

#include "billing/F_Types.h"
#include "http/Deadline.h"
#include "platform/platform.h"
#include "text/Text.h"

// Time-out of every connect, send and receive, in milliseconds.
constexpr uint32_t SessionTimeoutMs = 10000;

// The most of a response body that is collected, in bytes.
constexpr uint32_t MaxResponseBytes = 4u * 1024 * 1024;

// Request flags of every request: reload, no cache write, keep-alive.
constexpr uint32_t BaseRequestFlags = platform::INTERNET_FLAG_RELOAD |
                                      platform::INTERNET_FLAG_NO_CACHE_WRITE |
                                      platform::INTERNET_FLAG_KEEP_CONNECTION;

// Content types, indexed by the content-type index of AddRequestHeaders.
constexpr int SoapContentType = 0;
constexpr int FormContentType = 1;

// Header modes: the first send on a request, or a further one.
constexpr int HeaderModeAdd = 0;
constexpr int HeaderModeReplace = 1;

// Leaves the code as the platform's last error; gives false.
inline bool FailWith(uint32_t code) {
  platform::SetLastError(code);
  return false;
}

platform::InetHandle OpenSession();
// The connect, receive and send time-outs of a valid session.
void SetSessionTimeouts(platform::InetHandle session);
platform::InetHandle OpenConnection(platform::InetHandle session,
                                    const Text& host, uint16_t port);
platform::InetHandle OpenRequest(platform::InetHandle connection,
                                 const Text& objectPath, uint32_t extraFlags);
// Host and Content-Type (mode 0 only), then Content-Length added (mode 0)
// or replaced (mode 1).
void AddRequestHeaders(platform::InetHandle request, const Text& host,
                       const Text& body, int contentTypeIndex, int headerMode);
// The length of a body: its bytes before the first zero byte; the same
// number goes into Content-Length and into the send.
uint32_t BodyLength(const Text& body);
// Sends the body, its waits bounded by what remains of the check. A body
// that lacks bytes for want of memory is not sent.
bool SendRequest(platform::InetHandle request, const Text& body,
                 const TDeadline& deadline);
// True when the status is 200, the head is whole (ResponseHead.h) and the
// whole body was read: every read succeeded, the body holds exactly the
// Content-Length that the server announced (reading stops there; a body
// without one ends where the connection ends), and no more than
// MaxResponseBytes. An empty body (Content-Length 0, or none and nothing
// before the end) is read as such. The reads ask for at most the first
// available count and no more than has arrived, and each wait is bounded
// by what remains of the check. A failure leaves its code as the
// platform's last error: the failed read's own,
// ERROR_INTERNET_CONNECTION_RESET for a body cut short,
// ERROR_HTTP_INVALID_SERVER_RESPONSE for one too long or a head refused,
// ERROR_INTERNET_TIMEOUT once the check's time is up,
// ERROR_NOT_ENOUGH_MEMORY.
bool ReadResponse(platform::InetHandle request, TByteArr& body,
                  const TDeadline& deadline);
// The UTF-8 body in the calling thread's ANSI code page; empty when the
// body is not well-formed by the module's UTF-8 rules, and marked failed
// when memory ran out.
Text ResponseToText(const TByteArr& body);
// Sets the target to the connection-failure text with the last-error code.
void CaptureError(Text& target);

// Releases a handle when the scope that opened it ends.
class InetHandleScope {
 public:
  explicit InetHandleScope(platform::InetHandle handle) : handle_(handle) {}
  InetHandleScope(const InetHandleScope&) = delete;
  InetHandleScope& operator=(const InetHandleScope&) = delete;
  ~InetHandleScope() {
    if (handle_) platform::InternetCloseHandle(handle_);
  }
  platform::InetHandle Get() const { return handle_; }

 private:
  platform::InetHandle handle_;
};

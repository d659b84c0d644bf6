// The internet client on WinINet.
#include "platform/platform.h"

#include <windows.h>
#include <wininet.h>

namespace platform {
namespace {

HINTERNET H(InetHandle handle) { return static_cast<HINTERNET>(handle); }

// Windows hands the session's receive and send time-outs down to every
// request opened under it; Wine's WinINet neither keeps them on the session
// nor hands them down, and a request to a server that never answers then
// waits as long as the server holds the socket. So this layer remembers the
// time-outs set on the calling thread's session and sets them on each
// request it opens. Each query runs on one thread with one session at a
// time, so one record per thread is enough.
struct SessionTimeouts {
  HINTERNET session;
  DWORD receive;
  DWORD send;
};
thread_local SessionTimeouts t_SessionTimeouts = {nullptr, 0, 0};

void RememberTimeout(HINTERNET session, DWORD option, DWORD value) {
  SessionTimeouts& record = t_SessionTimeouts;
  if (record.session != session) record = {session, 0, 0};
  if (option == INTERNET_OPTION_RECEIVE_TIMEOUT) record.receive = value;
  if (option == INTERNET_OPTION_SEND_TIMEOUT) record.send = value;
}

void ApplySessionTimeouts(HINTERNET request) {
  const SessionTimeouts& record = t_SessionTimeouts;
  if (!record.session) return;
  DWORD receive = record.receive, send = record.send;
  if (receive) ::InternetSetOptionA(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
  if (send) ::InternetSetOptionA(request, INTERNET_OPTION_SEND_TIMEOUT, &send, sizeof send);
}

}  // namespace

InetHandle InternetOpenA(const char* agent, uint32_t accessType,
                         const char* proxy, const char* proxyBypass,
                         uint32_t flags) {
  return ::InternetOpenA(agent, accessType, proxy, proxyBypass, flags);
}

bool InternetSetOptionA(InetHandle handle, uint32_t option, uint32_t value) {
  DWORD buffer = value;
  if (option == INTERNET_OPTION_RECEIVE_TIMEOUT || option == INTERNET_OPTION_SEND_TIMEOUT)
    RememberTimeout(H(handle), option, value);
  return ::InternetSetOptionA(H(handle), option, &buffer, sizeof(buffer)) != FALSE;
}

InetHandle InternetConnectA(InetHandle session, const char* serverName,
                            uint16_t serverPort, const char* userName,
                            const char* password, uint32_t service,
                            uint32_t flags, uintptr_t context) {
  return ::InternetConnectA(H(session), serverName, serverPort, userName,
                            password, service, flags, context);
}

InetHandle HttpOpenRequestA(InetHandle connection, const char* verb,
                            const char* objectName, const char* version,
                            const char* referrer, const char** acceptTypes,
                            uint32_t flags, uintptr_t context) {
  HINTERNET request = ::HttpOpenRequestA(H(connection), verb, objectName, version,
                                         referrer, acceptTypes, flags, context);
  if (request) {
    const DWORD error = ::GetLastError();  // the caller sees the open's code
    ApplySessionTimeouts(request);
    ::SetLastError(error);
  }
  return request;
}

bool HttpAddRequestHeadersA(InetHandle request, const char* headers,
                            uint32_t headersLength, uint32_t modifiers) {
  return ::HttpAddRequestHeadersA(H(request), headers, headersLength, modifiers) != FALSE;
}

bool HttpSendRequestA(InetHandle request, const char* headers,
                      uint32_t headersLength, const void* optional,
                      uint32_t optionalLength) {
  return ::HttpSendRequestA(H(request), headers, headersLength,
                            const_cast<void*>(optional), optionalLength) != FALSE;
}

bool HttpQueryInfoA(InetHandle request, uint32_t infoLevel, uint32_t* value) {
  DWORD buffer = 0;
  DWORD length = sizeof(buffer);
  const BOOL ok = ::HttpQueryInfoA(H(request), infoLevel, &buffer, &length, nullptr);
  *value = buffer;
  return ok != FALSE;
}

bool InternetQueryDataAvailable(InetHandle request,
                                uint32_t* numberOfBytesAvailable,
                                uint32_t flags, uintptr_t context) {
  DWORD available = 0;
  const BOOL ok = ::InternetQueryDataAvailable(H(request), &available, flags, context);
  *numberOfBytesAvailable = available;
  return ok != FALSE;
}

void InternetSetFilePointer(InetHandle request, int32_t distanceToMove,
                            int32_t* distanceToMoveHigh, uint32_t moveMethod,
                            uintptr_t context) {
  ::InternetSetFilePointer(H(request), distanceToMove,
                           reinterpret_cast<PLONG>(distanceToMoveHigh),
                           moveMethod, context);
}

bool InternetReadFile(InetHandle request, void* buffer,
                      uint32_t numberOfBytesToRead,
                      uint32_t* numberOfBytesRead) {
  DWORD read = 0;
  const BOOL ok = ::InternetReadFile(H(request), buffer, numberOfBytesToRead, &read);
  *numberOfBytesRead = read;
  return ok != FALSE;
}

bool InternetCloseHandle(InetHandle handle) {
  if (t_SessionTimeouts.session == H(handle)) t_SessionTimeouts = {nullptr, 0, 0};
  return ::InternetCloseHandle(H(handle)) != FALSE;
}

}  // namespace platform

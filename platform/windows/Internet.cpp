// The internet client on WinINet: each call passes straight through, but
// that no request follows a redirect and that a head WinINet makes up is
// not given as the server's. The layer keeps nothing: the core sets the
// time-outs of every request itself.
#include "platform/platform.h"

#include <string.h>
#include <windows.h>
#include <wininet.h>

namespace platform {
namespace {

HINTERNET H(InetHandle handle) { return static_cast<HINTERNET>(handle); }

// WinINet gives a reply that is no HTTP at all (a line of text, bytes that
// end with the connection) as a status of 200 and this raw head, a status
// line and no header line, which it made up (Wine 8, measured with the
// simulator's probe). A server's own head of that one line comes the same,
// so the head cannot be taken for what a server sent: it is refused as a
// response that is not valid. Any other head, one without a header line
// included, passes as WinINet gives it.
constexpr char kMadeUpHead[] = "HTTP/1.0 200 OK\r\n\r\n";

bool IsMadeUpHead(const char* head, DWORD length) {
  return length == sizeof kMadeUpHead - 1 && memcmp(head, kMadeUpHead, length) == 0;
}

}  // namespace

InetHandle InternetOpenA(const char* agent, uint32_t accessType,
                         const char* proxy, const char* proxyBypass,
                         uint32_t flags) {
  return ::InternetOpenA(agent, accessType, proxy, proxyBypass, flags);
}

bool InternetSetOptionA(InetHandle handle, uint32_t option, uint32_t value) {
  DWORD buffer = value;
  return ::InternetSetOptionA(H(handle), option, &buffer, sizeof(buffer)) != FALSE;
}

InetHandle InternetConnectA(InetHandle session, const char* serverName,
                            uint16_t serverPort, const char* userName,
                            const char* password, uint32_t service,
                            uint32_t flags, uintptr_t context) {
  return ::InternetConnectA(H(session), serverName, serverPort, userName,
                            password, service, flags, context);
}

// WinINet follows a redirect by itself unless told not to: Wine's turned
// the module's POST into a GET of the Location, on whatever scheme and host
// it named (measured). The module never follows one, as libvorn.so does
// not: a redirect is a status like any other, so that a request that
// carries a password, or its digest, goes to no other road than the one it
// was meant for.
InetHandle HttpOpenRequestA(InetHandle connection, const char* verb,
                            const char* objectName, const char* version,
                            const char* referrer, const char** acceptTypes,
                            uint32_t flags, uintptr_t context) {
  return ::HttpOpenRequestA(H(connection), verb, objectName, version, referrer,
                            acceptTypes, flags | INTERNET_FLAG_NO_AUTO_REDIRECT,
                            context);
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

bool HttpQueryInfoA(InetHandle request, uint32_t infoLevel, char* buffer, uint32_t* length) {
  DWORD size = *length;
  const BOOL ok = ::HttpQueryInfoA(H(request), infoLevel, buffer, &size, nullptr);
  *length = size;
  if (ok && infoLevel == HTTP_QUERY_RAW_HEADERS_CRLF && IsMadeUpHead(buffer, size)) {
    ::SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);
    return false;
  }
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
  return ::InternetCloseHandle(H(handle)) != FALSE;
}

}  // namespace platform

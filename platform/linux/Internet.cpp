// The internet client on libcurl: sessions, connections and requests with
// WinINet's calls and results, for the arguments that the core passes
// (platform/platform.h): every request a POST over HTTP/1.0 with a body,
// its header lines added one at a time.
//
// Where it differs from WinINet, and why:
// - The session's kept-alive connections live in the session's curl multi
//   handle and end with the session. Wine's WinINet pools them for the
//   whole process, so under Wine a later check may reuse a connection of an
//   earlier one; here every check starts afresh, and within one check the
//   connections are reused exactly as under Wine.
// - Time-outs set on a session or connection are handed down to every
//   request under it unless the request sets its own, as Windows does (Wine
//   keeps them on the session only). Receive and send mean that long
//   without a byte coming in or going out, the connect time-out covers the
//   name lookup, the connect and the TLS handshake.
// - Proxies come from the environment (http_proxy, https_proxy, no_proxy),
//   which is the Linux form of the system's configured proxy.
// - There is no cache: INTERNET_FLAG_RELOAD asks proxies not to answer from
//   theirs ("Cache-Control: no-cache", as Wine sends it), and
//   InternetSetFilePointer, which only ever moves to the start of a body
//   that nobody has read yet, does nothing.
// A successful call leaves the last-error code as Wine's does: 0 after
// InternetOpenA, InternetConnectA, HttpSendRequestA, HttpQueryInfoA and
// InternetReadFile, untouched after the others. The core relies on it: a
// status other than 200 fails a check with code 0.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "platform/linux/InternetHandles.h"

namespace linux_inet {
namespace {

bool Fail(uint32_t code) {
  platform::SetLastError(code);
  return false;
}

// The same for the calls that give a handle.
platform::InetHandle FailHandle(uint32_t code) {
  platform::SetLastError(code);
  return nullptr;
}

char* Copy(const char* text, size_t length) {
  char* copy = static_cast<char*>(malloc(length + 1));
  if (copy) {
    memcpy(copy, text, length);
    copy[length] = '\0';
  }
  return copy;
}

char* Copy(const char* text) { return Copy(text, strlen(text)); }

// Frees a record and what it holds; also a half-built one, whose fields
// not filled in yet are still zero (its kind must be set).
void FreeRecord(Handle* record) {
  if (record->kind == Kind::Session) {
    curl_multi_cleanup(static_cast<Session*>(record)->multi);  // closes the kept-alive connections
  } else if (record->kind == Kind::Connection) {
    free(static_cast<Connection*>(record)->host);
  } else {
    Request* request = static_cast<Request*>(record);
    FreeTransfer(request);
    for (size_t i = 0; i < request->headers.count; ++i) free(request->headers.lines[i]);
    free(request->headers.lines);
    free(request->object);
  }
  free(record);
}

// ---- Header lines --------------------------------------------------------

size_t NameLength(const char* line) { return static_cast<size_t>(strchr(line, ':') - line); }

// The index of the line of the same name as `line` (in any case), or -1.
long FindHeader(const HeaderLines& headers, const char* line) {
  const size_t nameLength = NameLength(line);
  for (size_t i = 0; i < headers.count; ++i)
    if (NameLength(headers.lines[i]) == nameLength &&
        strncasecmp(headers.lines[i], line, nameLength) == 0)
      return static_cast<long>(i);
  return -1;
}

bool AppendHeader(HeaderLines& headers, char* line) {
  if (headers.count == headers.capacity) {
    const size_t capacity = headers.capacity ? headers.capacity * 2 : 8;
    char** lines = static_cast<char**>(realloc(headers.lines, capacity * sizeof(char*)));
    if (!lines) return false;
    headers.lines = lines;
    headers.capacity = capacity;
  }
  headers.lines[headers.count++] = line;
  return true;
}

// One line "Name: value" with its line end: replace changes the line of
// that name in place (the core replaces only a line that it added), add
// appends it.
uint32_t ApplyHeader(HeaderLines& headers, const char* line, size_t length, uint32_t modifiers) {
  size_t end = 0;
  while (end < length && line[end] != '\r' && line[end] != '\n') ++end;
  char* copy = Copy(line, end);
  if (!copy) return platform::ERROR_NOT_ENOUGH_MEMORY;
  const long found =
      modifiers & platform::HTTP_ADDREQ_FLAG_REPLACE ? FindHeader(headers, copy) : -1;
  if (found >= 0) {
    free(headers.lines[found]);
    headers.lines[found] = copy;
    return 0;
  }
  if (!AppendHeader(headers, copy)) {
    free(copy);
    return platform::ERROR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

// Connect, send or receive; the control options have the numbers of the
// last two.
void StoreTimeout(Timeouts& timeouts, uint32_t option, uint32_t value) {
  const int index = option == platform::INTERNET_OPTION_CONNECT_TIMEOUT ? ConnectTimeout
                    : option == platform::INTERNET_OPTION_SEND_TIMEOUT  ? SendTimeout
                                                                        : ReceiveTimeout;
  timeouts.value[index] = value;
  timeouts.set[index] = true;
}

}  // namespace
}  // namespace linux_inet

namespace platform {
using namespace linux_inet;

InetHandle InternetOpenA(const char*, uint32_t, const char*, const char*, uint32_t) {
  Session* session = static_cast<Session*>(calloc(1, sizeof(Session)));
  if (!session) return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  session->kind = Kind::Session;
  session->multi = curl_multi_init();
  if (!session->multi) {
    FreeRecord(session);
    return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  }
  SetLastError(0);
  return session;
}

bool InternetSetOptionA(InetHandle handle, uint32_t option, uint32_t value) {
  StoreTimeout(static_cast<Handle*>(handle)->timeouts, option, value);
  return true;
}

InetHandle InternetConnectA(InetHandle session, const char* serverName, uint16_t serverPort,
                            const char*, const char*, uint32_t, uint32_t, uintptr_t) {
  Connection* connection = static_cast<Connection*>(calloc(1, sizeof(Connection)));
  if (!connection) return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  connection->kind = Kind::Connection;
  connection->host = Copy(serverName);
  if (!connection->host) {
    FreeRecord(connection);
    return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  }
  connection->port = serverPort;
  connection->parent = static_cast<Session*>(session);
  // The name is looked up when a request is sent, as WinINet does.
  SetLastError(0);
  return connection;
}

InetHandle HttpOpenRequestA(InetHandle connection, const char*, const char* objectName,
                            const char*, const char*, const char**, uint32_t flags,
                            uintptr_t) {
  Request* request = static_cast<Request*>(calloc(1, sizeof(Request)));
  if (!request) return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  request->kind = Kind::Request;
  request->object = Copy(objectName);
  if (!request->object) {
    FreeRecord(request);
    return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  }
  request->flags = flags;
  request->parent = static_cast<Connection*>(connection);
  return request;
}

bool HttpAddRequestHeadersA(InetHandle request, const char* headers, uint32_t headersLength,
                            uint32_t modifiers) {
  const uint32_t error =
      ApplyHeader(static_cast<Request*>(request)->headers, headers, headersLength, modifiers);
  return error ? Fail(error) : true;
}

bool HttpSendRequestA(InetHandle request, const char*, uint32_t, const void* optional,
                      uint32_t optionalLength) {
  uint32_t error = 0;
  if (!StartSend(static_cast<Request*>(request), optional, optionalLength, &error))
    return Fail(error);
  SetLastError(0);
  return true;
}

bool HttpQueryInfoA(InetHandle request, uint32_t infoLevel, uint32_t* value) {
  CURL* easy = static_cast<Request*>(request)->easy;
  if (infoLevel == (HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER)) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    *value = static_cast<uint32_t>(status);
    SetLastError(0);
    return true;
  }
  return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
}

// The core asks for the raw head (HTTP_QUERY_RAW_HEADERS_CRLF) alone, after
// a send that succeeded.
bool HttpQueryInfoA(InetHandle request, uint32_t, char* buffer, uint32_t* length) {
  return CopyHead(static_cast<Request*>(request)->head, buffer, length);
}

bool InternetQueryDataAvailable(InetHandle request, uint32_t* numberOfBytesAvailable, uint32_t,
                                uintptr_t) {
  *numberOfBytesAvailable = 0;
  Request* record = static_cast<Request*>(request);
  uint32_t error = 0;
  if (!WaitForBody(record, &error)) return Fail(error);
  const size_t pending = record->transfer.pendingLength;
  *numberOfBytesAvailable = pending > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(pending);
  return true;
}

void InternetSetFilePointer(InetHandle, int32_t, int32_t*, uint32_t, uintptr_t) {}

bool InternetReadFile(InetHandle request, void* buffer, uint32_t numberOfBytesToRead,
                      uint32_t* numberOfBytesRead) {
  *numberOfBytesRead = 0;
  Request* record = static_cast<Request*>(request);
  uint32_t error = 0;
  if (!WaitForBody(record, &error)) return Fail(error);
  *numberOfBytesRead = static_cast<uint32_t>(TakeBody(record, buffer, numberOfBytesToRead));
  SetLastError(0);
  return true;
}

bool InternetCloseHandle(InetHandle handle) {
  Handle* record = static_cast<Handle*>(handle);
  if (record->kind == Kind::Request) StopTransfer(static_cast<Request*>(record));
  FreeRecord(record);
  return true;
}

}  // namespace platform

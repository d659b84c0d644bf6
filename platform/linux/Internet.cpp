// The internet client on libcurl: sessions, connections and requests with
// WinINet's calls and results.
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
// - User names, passwords, referrers and accept types are not supported:
//   the module passes none.
// A successful call leaves the last-error code as Wine's does: 0 after
// InternetOpenA, InternetConnectA, HttpSendRequestA, HttpQueryInfoA and
// InternetReadFile, untouched after the others.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "platform/linux/InternetHandles.h"

namespace linux_inet {
namespace {

constexpr uint32_t kHttpAddreqFlagAddIfNew = 0x10000000u;
constexpr uint32_t kHttpAddreqFlagCoalesce = 0x40000000u;
constexpr uint32_t kHttpAddreqFlagsKnown =
    platform::HTTP_ADDREQ_FLAG_ADD | platform::HTTP_ADDREQ_FLAG_REPLACE | kHttpAddreqFlagAddIfNew;
constexpr uint32_t kInternetOpenTypeDirect = 1;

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

char* Copy(const char* text) { return text ? Copy(text, strlen(text)) : nullptr; }

// The live record of the given kind behind a handle, or null.
template <typename Record>
Record* Find(platform::InetHandle handle, Kind kind) {
  Handle* record = static_cast<Handle*>(handle);
  if (!record || record->kind != kind || record->closed) return nullptr;
  return static_cast<Record*>(record);
}

// The live record of any kind behind a handle, or null.
Handle* FindAny(platform::InetHandle handle) {
  Handle* record = Find<Session>(handle, Kind::Session);
  if (!record) record = Find<Connection>(handle, Kind::Connection);
  if (!record) record = Find<Request>(handle, Kind::Request);
  return record;
}

void Attach(Handle* child, Handle* parent) {
  child->parent = parent;
  ++parent->openChildren;
}

// Frees a record and what it holds; also a half-built one, whose fields
// not filled in yet are still zero (its kind must be set).
void FreeRecord(Handle* record) {
  if (record->kind == Kind::Session) {
    Session* session = static_cast<Session*>(record);
    curl_multi_cleanup(session->multi);  // closes the kept-alive connections
    free(session->agent);
  } else if (record->kind == Kind::Connection) {
    free(static_cast<Connection*>(record)->host);
  } else {
    Request* request = static_cast<Request*>(record);
    FreeTransfer(request);
    for (size_t i = 0; i < request->headers.count; ++i) free(request->headers.lines[i]);
    free(request->headers.lines);
    free(request->verb);
    free(request->object);
  }
  record->kind = Kind(0);
  free(record);
}

// Frees a closed record that has no open children, then its parents that
// were waiting only for it.
void Release(Handle* record) {
  while (record && record->closed && record->openChildren == 0) {
    Handle* parent = record->parent;
    FreeRecord(record);
    if (parent) --parent->openChildren;
    record = parent;
  }
}

// ---- Header lines --------------------------------------------------------

size_t NameLength(const char* line) {
  const char* colon = strchr(line, ':');
  return colon ? static_cast<size_t>(colon - line) : strlen(line);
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

void RemoveHeader(HeaderLines& headers, size_t index) {
  free(headers.lines[index]);
  memmove(headers.lines + index, headers.lines + index + 1,
          (headers.count - index - 1) * sizeof(char*));
  --headers.count;
}

// One line "Name: value" (no line end) with WinINet's modifiers: replace
// changes the line of that name in place (an empty value removes it) or,
// with add, appends it when there is none; add-if-new refuses a name that
// is there; otherwise the line is appended.
uint32_t ApplyHeader(HeaderLines& headers, const char* line, size_t length, uint32_t modifiers) {
  char* copy = Copy(line, length);
  if (!copy) return platform::ERROR_NOT_ENOUGH_MEMORY;
  const size_t nameLength = NameLength(copy);
  if (nameLength == length || nameLength == 0) {
    free(copy);
    return ERROR_HTTP_INVALID_HEADER;
  }
  const char* value = copy + nameLength + 1;
  while (*value == ' ' || *value == '\t') ++value;
  const long found = FindHeader(headers, copy, nameLength);
  if (modifiers & platform::HTTP_ADDREQ_FLAG_REPLACE) {
    if (found >= 0 && *value == '\0') {
      RemoveHeader(headers, static_cast<size_t>(found));
      free(copy);
      return 0;
    }
    if (found >= 0) {
      free(headers.lines[found]);
      headers.lines[found] = copy;
      return 0;
    }
    if (!(modifiers & platform::HTTP_ADDREQ_FLAG_ADD)) {
      free(copy);
      return ERROR_HTTP_HEADER_NOT_FOUND;
    }
  } else if ((modifiers & kHttpAddreqFlagAddIfNew) && found >= 0) {
    free(copy);
    return ERROR_HTTP_HEADER_ALREADY_EXISTS;
  }
  if (*value == '\0') {  // nothing to add
    free(copy);
    return 0;
  }
  if (!AppendHeader(headers, copy)) {
    free(copy);
    return platform::ERROR_NOT_ENOUGH_MEMORY;
  }
  return 0;
}

void StoreTimeout(Timeouts& timeouts, uint32_t option, uint32_t value) {
  const int index = option == platform::INTERNET_OPTION_CONNECT_TIMEOUT ? ConnectTimeout
                    : option == platform::INTERNET_OPTION_SEND_TIMEOUT  ? SendTimeout
                                                                        : ReceiveTimeout;
  timeouts.value[index] = value;
  timeouts.set[index] = true;
}

}  // namespace

long FindHeader(const HeaderLines& headers, const char* line, size_t nameLength) {
  for (size_t i = 0; i < headers.count; ++i)
    if (NameLength(headers.lines[i]) == nameLength &&
        strncasecmp(headers.lines[i], line, nameLength) == 0)
      return static_cast<long>(i);
  return -1;
}

}  // namespace linux_inet

namespace platform {
using namespace linux_inet;

InetHandle InternetOpenA(const char* agent, uint32_t accessType, const char* proxy,
                         const char* proxyBypass, uint32_t flags) {
  if ((accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != kInternetOpenTypeDirect) ||
      proxy || proxyBypass || flags) {
    return FailHandle(ERROR_INVALID_PARAMETER);
  }
  Session* session = static_cast<Session*>(calloc(1, sizeof(Session)));
  if (!session) return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  session->kind = Kind::Session;
  session->multi = curl_multi_init();
  if (agent) session->agent = Copy(agent);
  if (!session->multi || (agent && !session->agent)) {
    FreeRecord(session);
    return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  }
  session->noProxy = accessType == kInternetOpenTypeDirect;
  SetLastError(0);
  return session;
}

bool InternetSetOptionA(InetHandle handle, uint32_t option, uint32_t value) {
  Handle* record = FindAny(handle);
  if (!record) return Fail(ERROR_INVALID_HANDLE);
  if (option != INTERNET_OPTION_CONNECT_TIMEOUT && option != INTERNET_OPTION_SEND_TIMEOUT &&
      option != INTERNET_OPTION_RECEIVE_TIMEOUT)
    return Fail(ERROR_INVALID_PARAMETER);
  StoreTimeout(record->timeouts, option, value);
  return true;
}

InetHandle InternetConnectA(InetHandle session, const char* serverName, uint16_t serverPort,
                            const char* userName, const char* password, uint32_t service,
                            uint32_t flags, uintptr_t) {
  Session* parent = Find<Session>(session, Kind::Session);
  if (!parent) {
    return FailHandle(ERROR_INVALID_HANDLE);
  }
  if (!serverName || !*serverName || userName || password ||
      service != INTERNET_SERVICE_HTTP || flags) {
    return FailHandle(ERROR_INVALID_PARAMETER);
  }
  Connection* connection = static_cast<Connection*>(calloc(1, sizeof(Connection)));
  if (!connection) return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  connection->kind = Kind::Connection;
  connection->host = Copy(serverName);
  if (!connection->host) {
    FreeRecord(connection);
    return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  }
  connection->port = serverPort;
  Attach(connection, parent);
  // The name is looked up when a request is sent, as WinINet does.
  SetLastError(0);
  return connection;
}

InetHandle HttpOpenRequestA(InetHandle connection, const char* verb, const char* objectName,
                            const char* version, const char* referrer,
                            const char** acceptTypes, uint32_t flags, uintptr_t) {
  Connection* parent = Find<Connection>(connection, Kind::Connection);
  if (!parent) {
    return FailHandle(ERROR_INVALID_HANDLE);
  }
  if (referrer || acceptTypes ||
      (version && strcmp(version, "HTTP/1.0") != 0 && strcmp(version, "HTTP/1.1") != 0)) {
    return FailHandle(ERROR_INVALID_PARAMETER);
  }
  Request* request = static_cast<Request*>(calloc(1, sizeof(Request)));
  if (!request) return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  request->kind = Kind::Request;
  request->verb = Copy(verb ? verb : "GET");
  request->object = Copy(objectName && *objectName ? objectName : "/");
  if (!request->verb || !request->object) {
    FreeRecord(request);
    return FailHandle(ERROR_NOT_ENOUGH_MEMORY);
  }
  request->http10 = version && strcmp(version, "HTTP/1.0") == 0;
  request->flags = flags;
  Attach(request, parent);
  return request;
}

bool HttpAddRequestHeadersA(InetHandle request, const char* headers, uint32_t headersLength,
                            uint32_t modifiers) {
  Request* record = Find<Request>(request, Kind::Request);
  if (!record) return Fail(ERROR_INVALID_HANDLE);
  if (!headers || (modifiers & ~kHttpAddreqFlagsKnown & 0xFFFF0000u) ||
      (modifiers & kHttpAddreqFlagCoalesce))
    return Fail(ERROR_INVALID_PARAMETER);
  uint32_t error = 0;
  ForEachLine(headers, headersLength, [&](const char* line, size_t length) {
    error = ApplyHeader(record->headers, line, length, modifiers);
    return error == 0;
  });
  return error ? Fail(error) : true;
}

bool HttpSendRequestA(InetHandle request, const char* headers, uint32_t headersLength,
                      const void* optional, uint32_t optionalLength) {
  Request* record = Find<Request>(request, Kind::Request);
  if (!record) return Fail(ERROR_INVALID_HANDLE);
  uint32_t error = 0;
  if (!StartSend(record, headers, headersLength, optional, optional ? optionalLength : 0,
                 &error))
    return Fail(error);
  SetLastError(0);
  return true;
}

bool HttpQueryInfoA(InetHandle request, uint32_t infoLevel, uint32_t* value) {
  Request* record = Find<Request>(request, Kind::Request);
  if (!record) return Fail(ERROR_INVALID_HANDLE);
  if (!record->transfer.headersDone) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  if (infoLevel == (HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER)) {
    long status = 0;
    curl_easy_getinfo(record->easy, CURLINFO_RESPONSE_CODE, &status);
    *value = static_cast<uint32_t>(status);
    SetLastError(0);
    return true;
  }
  if (infoLevel == (HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER)) {
    curl_off_t length = -1;
    curl_easy_getinfo(record->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0 || length > 0xFFFFFFFF) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    *value = static_cast<uint32_t>(length);
    SetLastError(0);
    return true;
  }
  return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
}

bool HttpQueryInfoA(InetHandle request, uint32_t infoLevel, char* buffer, uint32_t* length) {
  Request* record = Find<Request>(request, Kind::Request);
  if (!record) return Fail(ERROR_INVALID_HANDLE);
  if (!record->transfer.headersDone) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  if (infoLevel != HTTP_QUERY_RAW_HEADERS_CRLF) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
  return CopyHead(record->head, buffer, length);
}

bool InternetQueryDataAvailable(InetHandle request, uint32_t* numberOfBytesAvailable, uint32_t,
                                uintptr_t) {
  *numberOfBytesAvailable = 0;
  Request* record = Find<Request>(request, Kind::Request);
  if (!record) return Fail(ERROR_INVALID_HANDLE);
  if (!record->transfer.headersDone) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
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
  Request* record = Find<Request>(request, Kind::Request);
  if (!record) return Fail(ERROR_INVALID_HANDLE);
  if (!record->transfer.headersDone) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  uint32_t error = 0;
  if (!WaitForBody(record, &error)) return Fail(error);
  *numberOfBytesRead = static_cast<uint32_t>(TakeBody(record, buffer, numberOfBytesToRead));
  SetLastError(0);
  return true;
}

// A handle is freed once it and every handle under it are closed, so that
// a session closed before its requests never leaves them dangling.
bool InternetCloseHandle(InetHandle handle) {
  Handle* record = FindAny(handle);
  if (!record) return Fail(ERROR_INVALID_HANDLE);
  if (record->kind == Kind::Request) StopTransfer(static_cast<Request*>(record));
  record->closed = true;
  Release(record);
  return true;
}

}  // namespace platform

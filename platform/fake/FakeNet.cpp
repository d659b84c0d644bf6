// The scripted, recording fake of the internet client, clock, shell, menu
// and icon. Every call is written to the call log as one line.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "platform/fake/FakePlatform.h"

namespace fake {
namespace {

// Simulates the WinINet call sequence in memory. A test fills the script, the code under test
// opens a session, a connection and a request, and sending takes the next scripted response, from
// which later queries and reads are served. Each handle maps to a record, and parent pointers lead
// from request to connection to session. Everything lives in one per-thread state, so a handle
// made on one thread is unknown on another. Bad handles found by Find go to the problem list.
// Counters, handle numbers and the clock carry on until Reset.
struct HandleRecord {
  std::string name;
  std::string kind;  // session, connection, request, menu, icon
  bool open = true;
  std::string host;  // connection: its host and port
  uint16_t port = 0;
  // Set for connections (their session) and requests (their connection); it stays null for
  // sessions, menus and icons.
  void* parent = nullptr;
  std::string path;  // request: its path, flags, headers and answer
  uint32_t flags = 0;
  std::vector<std::string> headers;
  Response response;
  // Set once a send has taken a scripted response, even one that scripts a failing send.
  bool answered = false;
  // Body bytes already handed out. InternetReadFile caps each read at what is left, so this does
  // not pass BodySize and the subtractions from it cannot wrap.
  size_t readOffset = 0;
  int readsDone = 0;
};

// Everything that Reset replaces in one assignment; a new field here is reset with the rest.
struct State {
  ScriptData script;
  std::vector<std::string> calls;
  std::vector<SentRequest> sent;
  std::vector<std::string> problems;
  std::vector<std::string> shellOpened;
  // Records stay after a close, with open cleared, so a stale handle can still be named in logs
  // and problems. A std::map keeps references to its records valid while new handles are inserted.
  std::map<void*, HandleRecord> handles;
  std::vector<std::unique_ptr<char>> storage;  // gives each handle an address
  // Calls made so far per kind, failed ones included; each is compared with the script's 0-based
  // index of the call that must fail.
  int sessionsOpened = 0, connectsMade = 0, requestsOpened = 0;
  int nextHandle = 1;
  uint32_t lastError = 0;
};

thread_local State g_state;

// Null comes out without quotes, so the log tells a null argument from an empty string, which is
// logged as a pair of quotes.
std::string Quoted(const char* text) {
  return text ? std::string("\"") + text + "\"" : "null";
}

std::string Hex(uint32_t value) {
  char buffer[16];
  snprintf(buffer, sizeof buffer, "0x%08X", value);
  return buffer;
}

// Works for closed handles too, since their records remain. A null result logs as "null", which is
// how failed opens appear in the call log.
std::string NameOf(void* handle) {
  auto found = g_state.handles.find(handle);
  return found == g_state.handles.end() ? (handle ? "unknown" : "null")
                                        : found->second.name;
}

void Log(const std::string& line) { g_state.calls.push_back(line); }

// The address of a one-byte allocation serves as the handle. The byte is kept until Reset, so no
// two handles share an address, and a closed one is not mistaken for a newer one. The number is
// shared by all kinds: a session, a connection and a request opened in turn are session1,
// connection2 and request3.
void* NewHandle(const std::string& kind) {
  g_state.storage.emplace_back(new char);
  void* handle = g_state.storage.back().get();
  HandleRecord& record = g_state.handles[handle];
  record.kind = kind;
  record.name = kind + std::to_string(g_state.nextHandle++);
  return handle;
}

// Returns the record only if the handle is known, still open and of the wanted kind. Otherwise it
// adds a problem and returns null, leaving the last error to the caller.
HandleRecord* Find(void* handle, const char* kind) {
  auto found = g_state.handles.find(handle);
  if (found == g_state.handles.end() || !found->second.open ||
      found->second.kind != kind) {
    g_state.problems.push_back(std::string("use of bad ") + kind + " handle " +
                               NameOf(handle));
    return nullptr;
  }
  return &found->second;
}

// Overwrites the last error even on success, with a code the script chooses, so a test can show
// whether the code under test reads GetLastError after a call that worked.
bool Succeed() {
  g_state.lastError = g_state.script.successError;
  return true;
}

bool Fail(uint32_t error) {
  g_state.lastError = error;
  return false;
}

// A line without a colon is its own name, since find then gives npos and substr takes the whole
// line. The comparison made with it is case-sensitive.
std::string HeaderName(const std::string& line) {
  return line.substr(0, line.find(':'));
}

// Copies `count` bytes of what the server sends, from `offset` on: one
// round of the body from where the offset falls in it, then copies of
// what is already written, a whole number of rounds each.
void CopyBody(const Response& response, size_t offset, size_t count, void* to) {
  // Must come before the modulo below: an empty body has BodySize 0, so its reads arrive with
  // count 0 and return here instead of dividing by zero.
  if (count == 0) return;
  unsigned char* out = static_cast<unsigned char*>(to);
  const std::string& body = response.body;
  size_t written = 0;
  for (size_t at = offset % body.size(); written < count && written < body.size();) {
    const size_t piece = std::min(count - written, body.size() - at);
    memcpy(out + written, body.data() + at, piece);
    written += piece;
    at = 0;
  }
  while (written < count) {
    const size_t piece = std::min(count - written, written);
    memcpy(out + written, out, piece);
    written += piece;
  }
}

}  // namespace

// An empty body yields 0 whatever repeatedTo says. With a 3-byte body, repeatedTo 8 gives 8, and
// repeatedTo 2 cuts the reply to 2.
size_t BodySize(const Response& response) {
  if (response.body.empty()) return 0;
  return response.repeatedTo != 0 ? response.repeatedTo : response.body.size();
}

std::string BodyBytes(const Response& response) {
  std::string bytes(BodySize(response), '\0');
  CopyBody(response, 0, bytes.size(), &bytes[0]);
  return bytes;
}

std::string HeadOf(const Response& response) {
  if (!response.head.empty()) return response.head;
  std::string head = "HTTP/1.1 " + std::to_string(response.status) +
                     " Status\r\nContent-Type: text/xml; charset=utf-8\r\n";
  if (response.contentLength >= 0)
    head += "Content-Length: " + std::to_string(response.contentLength) + "\r\n";
  return head + "\r\n";
}

// Frees the handle addresses as well, so handles from before a Reset must not be used afterwards.
// Numbering starts again at 1.
void Reset() { g_state = State(); }
ScriptData& Script() { return g_state.script; }
// A reference to the live list: it grows with later calls, so copy it before making platform calls
// while iterating. Problems, by contrast, returns a copy.
const std::vector<std::string>& Calls() { return g_state.calls; }
const std::vector<SentRequest>& Sent() { return g_state.sent; }
std::vector<std::string> Problems() { return g_state.problems; }
const std::vector<std::string>& ShellOpened() { return g_state.shellOpened; }

// A call shorter than the prefix does not match, and an empty prefix matches every call. Ending
// the prefix with "(" keeps out functions whose names merely begin alike.
std::vector<std::string> CallsStartingWith(const std::string& prefix) {
  std::vector<std::string> result;
  for (const std::string& call : g_state.calls)
    if (call.compare(0, prefix.size(), prefix) == 0) result.push_back(call);
  return result;
}

// The result follows the map's order, which is by address and not by creation, so tests should not
// rely on the order of several names.
std::vector<std::string> OpenHandles() {
  std::vector<std::string> result;
  for (const auto& entry : g_state.handles)
    if (entry.second.open && entry.second.kind != "menu" &&
        entry.second.kind != "icon")
      result.push_back(entry.second.name);
  return result;
}

// Counts by kind alone, without looking at the open flag; records go away only with Reset.
int LiveMenusAndIcons() {
  int count = 0;
  for (const auto& entry : g_state.handles)
    if (entry.second.kind == "menu" || entry.second.kind == "icon") ++count;
  return count;
}

}  // namespace fake

namespace platform {
using fake::g_state;

InetHandle InternetOpenA(const char* agent, uint32_t accessType,
                         const char* proxy, const char* proxyBypass,
                         uint32_t flags) {
  // The counter moves on whether or not the call fails. With failOpenSession 1, the first call
  // compares 0 and succeeds, the second compares 1 and fails, and the third succeeds again. The
  // default of -1 matches no call.
  const bool fails = g_state.sessionsOpened++ == g_state.script.failOpenSession;
  void* session = fails ? nullptr : fake::NewHandle("session");
  fails ? fake::Fail(g_state.script.openError) : fake::Succeed();
  fake::Log("InternetOpenA(" + fake::Quoted(agent) + ", " +
            std::to_string(accessType) + ", " + fake::Quoted(proxy) + ", " +
            fake::Quoted(proxyBypass) + ", " + std::to_string(flags) + ") -> " +
            fake::NameOf(session));
  return session;
}

bool InternetSetOptionA(InetHandle handle, uint32_t option, uint32_t value) {
  fake::Log("InternetSetOptionA(" + fake::NameOf(handle) + ", " +
            std::to_string(option) + ", " + std::to_string(value) + ")");
  auto found = g_state.handles.find(handle);
  // Options may be set on sessions and requests, so the kind is looked up first and Find then
  // checks for it. A connection, a null or an unknown handle falls to the session check and is
  // reported there. The option's value is only logged.
  const bool request = found != g_state.handles.end() && found->second.kind == "request";
  return fake::Find(handle, request ? "request" : "session") != nullptr;
}

InetHandle InternetConnectA(InetHandle session, const char* serverName,
                            uint16_t serverPort, const char* userName,
                            const char* password, uint32_t service,
                            uint32_t flags, uintptr_t context) {
  // A scripted failure short-circuits the handle check, so it adds no problem. A bad session fails
  // with the same openError but does add one.
  const bool fails = g_state.connectsMade++ == g_state.script.failConnect ||
                     !fake::Find(session, "session");
  void* connection = fails ? nullptr : fake::NewHandle("connection");
  if (connection) {
    fake::HandleRecord& record = g_state.handles[connection];
    record.host = serverName ? serverName : "";
    record.port = serverPort;
    record.parent = session;
  }
  fails ? fake::Fail(g_state.script.openError) : fake::Succeed();
  // Logged after the handle is made, so that the line can end with the new handle's name.
  fake::Log("InternetConnectA(" + fake::NameOf(session) + ", " +
            fake::Quoted(serverName) + ", " + std::to_string(serverPort) + ", " +
            fake::Quoted(userName) + ", " + fake::Quoted(password) + ", " +
            std::to_string(service) + ", " + std::to_string(flags) + ", " +
            std::to_string(context) + ") -> " + fake::NameOf(connection));
  return connection;
}

InetHandle HttpOpenRequestA(InetHandle connection, const char* verb,
                            const char* objectName, const char* version,
                            const char* referrer, const char** acceptTypes,
                            uint32_t flags, uintptr_t context) {
  const bool fails = g_state.requestsOpened++ == g_state.script.failOpenRequest ||
                     !fake::Find(connection, "connection");
  void* request = fails ? nullptr : fake::NewHandle("request");
  if (request) {
    fake::HandleRecord& record = g_state.handles[request];
    // HttpSendRequestA follows this link to find the host and port, and InternetCloseHandle uses
    // it to notice a connection closed too early.
    record.parent = connection;
    record.path = objectName ? objectName : "";
    record.flags = flags;
  }
  fails ? fake::Fail(g_state.script.openError) : fake::Succeed();
  fake::Log("HttpOpenRequestA(" + fake::NameOf(connection) + ", " +
            fake::Quoted(verb) + ", " + fake::Quoted(objectName) + ", " +
            fake::Quoted(version) + ", " + fake::Quoted(referrer) + ", " +
            (acceptTypes ? "types" : "null") + ", " + fake::Hex(flags) + ", " +
            std::to_string(context) + ") -> " + fake::NameOf(request));
  return request;
}

bool HttpAddRequestHeadersA(InetHandle request, const char* headers,
                            uint32_t headersLength, uint32_t modifiers) {
  // Built from the explicit length, so the text needs no terminating zero.
  const std::string line(headers, headersLength);
  fake::Log("HttpAddRequestHeadersA(" + fake::NameOf(request) + ", \"" +
            line.substr(0, line.size() >= 2 ? line.size() - 2 : 0) + "\\r\\n\", " +
            std::to_string(headersLength) + ", " + fake::Hex(modifiers) + ")");
  fake::HandleRecord* record = fake::Find(request, "request");
  if (!record) return false;
  // Only the text before the first line break is stored, so one call adds one header.
  const std::string clean = line.substr(0, line.find("\r\n"));
  // Replacing overwrites the first header of that name in its place, which keeps the order that
  // SentRequest reports. If there is none, the ADD flag lets the line be appended, and without it
  // the call fails with 12150. Without the REPLACE flag the line is appended even if the name is
  // already there.
  if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
    for (std::string& existing : record->headers)
      if (fake::HeaderName(existing) == fake::HeaderName(clean)) {
        existing = clean;
        return fake::Succeed();
      }
    if (!(modifiers & HTTP_ADDREQ_FLAG_ADD)) return fake::Fail(12150);
  }
  record->headers.push_back(clean);
  return fake::Succeed();
}

bool HttpSendRequestA(InetHandle request, const char* headers,
                      uint32_t headersLength, const void* optional,
                      uint32_t optionalLength) {
  // Logged before any check, so sends that fail are in the call log too.
  fake::Log("HttpSendRequestA(" + fake::NameOf(request) + ", " +
            fake::Quoted(headers) + ", " + std::to_string(headersLength) + ", " +
            (optional ? "body" : "null") + ", " + std::to_string(optionalLength) +
            ")");
  fake::HandleRecord* record = fake::Find(request, "request");
  if (!record) return fake::Fail(6);  // ERROR_INVALID_HANDLE
  if (g_state.script.responses.empty()) {
    g_state.problems.push_back("send without a scripted response");
    return fake::Fail(12029);  // ERROR_INTERNET_CANNOT_CONNECT
  }
  // The record takes over the response, which outlives the pop and serves later queries and reads.
  // A send scripted to fail uses up its response as well.
  record->response = std::move(g_state.script.responses.front());
  g_state.script.responses.pop_front();
  record->answered = true;
  // Sending the same request again starts reading the new response from its first byte and counts
  // its reads from 0.
  record->readOffset = 0;
  record->readsDone = 0;
  // Comes before the failure check, so a scripted timeout also takes its time on the clock.
  g_state.script.tickCount += record->response.sendMs;
  // Returns before the request is recorded, so Sent() lists only sends that succeeded.
  if (record->response.sendFails) return fake::Fail(record->response.sendError);
  const fake::HandleRecord& connection = g_state.handles[record->parent];
  fake::SentRequest sent;
  sent.requestHandle = record->name;
  sent.host = connection.host;
  sent.port = connection.port;
  sent.path = record->path;
  sent.flags = record->flags;
  sent.headers = record->headers;
  // Takes the body by length, so zero bytes inside it are kept; a null body is recorded as empty
  // whatever the length says.
  sent.body.assign(static_cast<const char*>(optional ? optional : ""),
                   optional ? optionalLength : 0);
  g_state.sent.push_back(sent);
  return fake::Succeed();
}

// The status code; any other header is missing (the core reads the rest of
// the head as text).
bool HttpQueryInfoA(InetHandle request, uint32_t infoLevel, uint32_t* value) {
  fake::HandleRecord* record = fake::Find(request, "request");
  bool ok = record && record->answered && !record->response.sendFails &&
            infoLevel == (HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER);
  uint32_t error = record ? 12150 : 6;  // ERROR_HTTP_HEADER_NOT_FOUND
  if (ok) {
    ok = !record->response.statusQueryFails;
    error = record->response.statusError;
    if (ok) *value = record->response.status;
  }
  ok ? fake::Succeed() : fake::Fail(error);
  fake::Log("HttpQueryInfoA(" + fake::NameOf(request) + ", " + fake::Hex(infoLevel) +
            ") -> " + (ok ? std::to_string(*value) : "failed"));
  return ok;
}

bool HttpQueryInfoA(InetHandle request, uint32_t infoLevel, char* buffer, uint32_t* length) {
  fake::HandleRecord* record = fake::Find(request, "request");
  bool ok = record && record->answered && !record->response.sendFails &&
            infoLevel == HTTP_QUERY_RAW_HEADERS_CRLF;
  uint32_t error = record ? 12150 : 6;  // ERROR_HTTP_HEADER_NOT_FOUND
  const uint32_t capacity = *length;
  if (ok) {
    const std::string head = fake::HeadOf(record->response);
    ok = buffer && capacity > head.size();
    if (ok) {
      memcpy(buffer, head.c_str(), head.size() + 1);
      *length = static_cast<uint32_t>(head.size());
    } else {
      error = ERROR_INSUFFICIENT_BUFFER;
      *length = static_cast<uint32_t>(head.size() + 1);
    }
  }
  ok ? fake::Succeed() : fake::Fail(error);
  fake::Log("HttpQueryInfoA(" + fake::NameOf(request) + ", " + fake::Hex(infoLevel) + ", " +
            std::to_string(capacity) + ") -> " + (ok ? "head" : "failed"));
  return ok;
}

bool InternetQueryDataAvailable(InetHandle request,
                                uint32_t* numberOfBytesAvailable,
                                uint32_t flags, uintptr_t context) {
  fake::HandleRecord* record = fake::Find(request, "request");
  bool ok = record && record->answered && !record->response.availableFails;
  // The wait is charged even when the query fails.
  if (record) g_state.script.tickCount += record->response.readMs;
  if (ok) {
    const fake::Response& response = record->response;
    const size_t remaining = fake::BodySize(response) - record->readOffset;
    // The limit applies to each query, not just the first, and is cut to what is left. With a
    // 10-byte body and firstAvailable 4, the answer is 4 at the start and 2 once 8 bytes are read.
    // At the end it is 0, with success.
    size_t count = response.firstAvailable ? response.firstAvailable : remaining;
    if (count > remaining) count = remaining;
    *numberOfBytesAvailable = static_cast<uint32_t>(count);
  }
  ok ? fake::Succeed() : fake::Fail(12030);
  fake::Log("InternetQueryDataAvailable(" + fake::NameOf(request) + ", " +
            std::to_string(flags) + ", " + std::to_string(context) + ") -> " +
            (ok ? std::to_string(*numberOfBytesAvailable) : "failed"));
  return ok;
}

void InternetSetFilePointer(InetHandle request, int32_t distanceToMove,
                            int32_t* distanceToMoveHigh, uint32_t moveMethod,
                            uintptr_t context) {
  // Only logged: the read position does not move and the handle is not checked.
  fake::Log("InternetSetFilePointer(" + fake::NameOf(request) + ", " +
            std::to_string(distanceToMove) + ", " +
            (distanceToMoveHigh ? "high" : "null") + ", " +
            std::to_string(moveMethod) + ", " + std::to_string(context) + ")");
}

bool InternetReadFile(InetHandle request, void* buffer,
                      uint32_t numberOfBytesToRead,
                      uint32_t* numberOfBytesRead) {
  fake::HandleRecord* record = fake::Find(request, "request");
  bool ok = record && record->answered;
  *numberOfBytesRead = 0;
  if (record) g_state.script.tickCount += record->response.readMs;
  // Only reads on an answered request are counted. With failReadAt 1 the first read works, the
  // second fails without moving the offset, and a third carries on from the same byte.
  if (ok && record->readsDone++ == record->response.failReadAt) {
    ok = false;
    fake::Fail(record->response.readError);
  } else if (ok) {
    // At the end of the body this is 0, and the read succeeds with 0 bytes, WinINet's sign for the
    // end of the data.
    size_t count = fake::BodySize(record->response) - record->readOffset;
    if (count > numberOfBytesToRead) count = numberOfBytesToRead;
    fake::CopyBody(record->response, record->readOffset, count, buffer);
    record->readOffset += count;
    *numberOfBytesRead = static_cast<uint32_t>(count);
    fake::Succeed();
  } else {
    fake::Fail(6);
  }
  fake::Log("InternetReadFile(" + fake::NameOf(request) + ", " +
            std::to_string(numberOfBytesToRead) + ") -> " +
            (ok ? std::to_string(*numberOfBytesRead) : "failed"));
  return ok;
}

bool InternetCloseHandle(InetHandle handle) {
  fake::Log("InternetCloseHandle(" + fake::NameOf(handle) + ")");
  auto found = g_state.handles.find(handle);
  // Catches null, unknown and already closed handles. Returning here also keeps null out of the
  // loop below, where it would match every open record without a parent.
  if (found == g_state.handles.end() || !found->second.open) {
    g_state.problems.push_back("close of " + fake::NameOf(handle));
    return false;
  }
  // Handles must be closed child first. Each child still open adds a problem, but the close goes
  // ahead and the children stay open.
  for (const auto& entry : g_state.handles)
    if (entry.second.open && entry.second.parent == handle)
      g_state.problems.push_back("close of " + found->second.name +
                                 " before its child " + entry.second.name);
  found->second.open = false;
  return true;
}

uint32_t GetLastError() {
  fake::Log("GetLastError() -> " + std::to_string(g_state.lastError));
  return g_state.lastError;
}

void SetLastError(uint32_t code) {
  fake::Log("SetLastError(" + std::to_string(code) + ")");
  g_state.lastError = code;
}

// Not logged, so polling the clock does not disturb a test's expected calls. Time stands still
// unless a response's sendMs or readMs, or the test itself, moves it.
uint32_t GetTickCount() { return g_state.script.tickCount; }

// On the caller's thread, ending as scripted. An abandoned work runs to
// its end and is released before the caller goes on, so that a caller
// that touched it afterwards would touch freed memory.
WorkOutcome RunWithin(uint32_t timeoutMs, WorkFunction work, WorkFunction release,
                      void* context) {
  const WorkOutcome outcome = g_state.script.workOutcome;
  fake::Log("RunWithin(" + std::to_string(timeoutMs) + ")");
  if (outcome == WorkOutcome::NotStarted) {
    g_state.lastError = g_state.script.workError;
    return outcome;
  }
  work(context);
  if (outcome == WorkOutcome::Abandoned) release(context);
  return outcome;
}

// A scripted failure returns null and leaves the last error as it was.
MenuHandle LoadMenuA(ModuleInstance, uint32_t id) {
  void* menu = g_state.script.menuFails ? nullptr : fake::NewHandle("menu");
  fake::Log("LoadMenuA(" + std::to_string(id) + ") -> " + fake::NameOf(menu));
  return menu;
}

ImageHandle LoadImageA(ModuleInstance, uint32_t id, uint32_t type, int cx,
                       int cy, uint32_t flags) {
  void* icon = g_state.script.iconFails ? nullptr : fake::NewHandle("icon");
  fake::Log("LoadImageA(" + std::to_string(id) + ", " + std::to_string(type) +
            ", " + std::to_string(cx) + ", " + std::to_string(cy) + ", " +
            std::to_string(flags) + ") -> " + fake::NameOf(icon));
  return icon;
}

void ShellExecuteA(void* ownerWindow, const char* operation, const char* file,
                   const char* parameters, const char* directory,
                   int showCommand) {
  fake::Log(std::string("ShellExecuteA(") + (ownerWindow ? "window" : "null") +
            ", " + fake::Quoted(operation) + ", " + fake::Quoted(file) + ", " +
            fake::Quoted(parameters) + ", " + fake::Quoted(directory) + ", " +
            std::to_string(showCommand) + ")");
  // Nothing is opened; a null file is recorded as an empty string.
  g_state.shellOpened.push_back(file ? file : "");
}

// Gives the scripted date, which does not move along with tickCount.
void GetLocalTime(SystemTime* now) {
  fake::Log("GetLocalTime()");
  *now = g_state.script.now;
}

}  // namespace platform

// The scripted, recording fake of the internet client, clock, shell, menu
// and icon, for the native unit tests.
//
// A test scripts what the platform will answer (Script()), runs the code
// under test and then inspects every call it made (Calls()), the requests
// it sent (Sent()) and the handles it left open (OpenHandles()). All state
// is per thread, so tests may drive queries from several threads at once.
#pragma once

#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake {

// What the server side of one HttpSendRequestA answers.
struct Response {
  bool sendFails = false;         // HttpSendRequestA fails with sendError
  uint32_t sendError = 12002;     // ERROR_INTERNET_TIMEOUT
  bool statusQueryFails = false;  // HttpQueryInfoA fails with statusError
  uint32_t statusError = 12150;   // ERROR_HTTP_HEADER_NOT_FOUND
  uint32_t status = 200;
  std::string body;
  // When not 0, the server sends `body` over and over up to this many bytes
  // (nothing when `body` is empty): a reply of megabytes that the script
  // need not hold.
  size_t repeatedTo = 0;
  // Count that the first InternetQueryDataAvailable reports; 0 means the
  // whole body. Reads then hand out at most the requested size each.
  uint32_t firstAvailable = 0;
  bool availableFails = false;    // InternetQueryDataAvailable fails
  int failReadAt = -1;            // this read (0-based) fails with readError
  uint32_t readError = 12030;     // ERROR_INTERNET_CONNECTION_ABORTED
  // The Content-Length header, or -1 for none; it may differ from the body.
  int64_t contentLength = -1;
  // The head as HTTP_QUERY_RAW_HEADERS_CRLF gives it; empty: one made of
  // the status and the Content-Length (HeadOf).
  std::string head;
  // How far the clock (ScriptData::tickCount) moves while the send, each
  // InternetQueryDataAvailable and each InternetReadFile of this response
  // wait, in milliseconds.
  uint32_t sendMs = 0;
  uint32_t readMs = 0;
};

struct ScriptData {
  // Failures of the n-th call (0-based, per kind) with the given error.
  int failOpenSession = -1;
  int failConnect = -1;
  int failOpenRequest = -1;
  uint32_t openError = 12007;     // ERROR_INTERNET_NAME_NOT_RESOLVED
  // Answers, consumed one per HttpSendRequestA in order.
  std::deque<Response> responses;
  // The code that a successful call leaves for GetLastError.
  uint32_t successError = 0;
  platform::SystemTime now{2024, 3, 5, 15, 12, 0, 0, 0};
  uint32_t tickCount = 0;         // what GetTickCount reads; the answers move it
  // How RunWithin ends: Done, as the Linux backend always does, or as the
  // Windows one does when the check's time runs out (Abandoned) or the
  // work cannot be started (NotStarted, with workError as the last error).
  platform::WorkOutcome workOutcome = platform::WorkOutcome::Done;
  uint32_t workError = 8;         // ERROR_NOT_ENOUGH_MEMORY
  bool menuFails = false;
  bool iconFails = false;
};

// One request as the server received it.
struct SentRequest {
  std::string requestHandle;      // "request3"
  std::string host;               // of its connection
  uint16_t port = 0;
  std::string path;
  uint32_t flags = 0;
  std::vector<std::string> headers;  // the header lines in effect, in order
  std::string body;
};

// What the server sends of a response's body: the body, or, with
// repeatedTo, the body over and over up to that length (nothing when it is
// empty). Its size, and its bytes.
size_t BodySize(const Response& response);
std::string BodyBytes(const Response& response);

// The head that HttpQueryInfoA gives for the response: its `head`, or a
// status line, a Content-Type line and the Content-Length line, if any.
std::string HeadOf(const Response& response);

void Reset();                     // fresh script, empty records
ScriptData& Script();
const std::vector<std::string>& Calls();
std::vector<std::string> CallsStartingWith(const std::string& prefix);
const std::vector<SentRequest>& Sent();
std::vector<std::string> OpenHandles();   // handles never closed
std::vector<std::string> Problems();      // closes of unknown/closed handles
const std::vector<std::string>& ShellOpened();  // files ShellExecuteA opened
int LiveMenusAndIcons();

}  // namespace fake

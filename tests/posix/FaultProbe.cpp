// vorn-fault-probe: one POST through the platform seam, made as the module
// makes it, printing what each step gives and the code that the module's
// text would carry. Built twice, for Windows over platform/win32/ (run
// under Wine) and natively over platform/posix/, so that
// error_codes.py can hold both to the same fault.
//
//   vorn-fault-probe HOST PORT SECURE(0|1) TIMEOUT_MS BODY
//
// Every time-out (connect, send, receive) is TIMEOUT_MS, set on the
// session and on the request. The last line is the verdict: "ok BYTES" or
// "failed CODE", where a body shorter than its Content-Length fails with
// 12031 and a status other than 200 fails with the code left after the
// status query.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

namespace {

using namespace platform;

constexpr uint32_t kRequestFlags = 0x84400000u;
constexpr uint32_t kUntouched = 777;  // set before each call

// The last-error code a call left, and whether the call touched it.
void Report(const char* step, bool ok, const char* detail = "") {
  printf("%s %s%s last-error %u\n", step, ok ? "ok" : "failed", detail, GetLastError());
}

int Verdict(bool ok, uint32_t value) {
  printf("verdict: %s %u\n", ok ? "ok" : "failed", value);
  return 0;
}

void AddLine(InetHandle request, const char* line, uint32_t modifier) {
  char text[256];
  snprintf(text, sizeof text, "%s\r\n", line);
  HttpAddRequestHeadersA(request, text, static_cast<uint32_t>(strlen(text)), modifier);
}

int Exchange(InetHandle request, const char* host, const char* body) {
  char line[256];
  snprintf(line, sizeof line, "Host: %s", host);
  AddLine(request, line, HTTP_ADDREQ_FLAG_ADD);
  AddLine(request, "Content-Type: application/x-www-form-urlencoded", HTTP_ADDREQ_FLAG_ADD);
  snprintf(line, sizeof line, "Content-Length: %u", static_cast<unsigned>(strlen(body)));
  AddLine(request, line, HTTP_ADDREQ_FLAG_ADD);

  SetLastError(kUntouched);
  const bool sent = HttpSendRequestA(request, nullptr, 0, body, static_cast<uint32_t>(strlen(body)));
  Report("send", sent);
  if (!sent) return Verdict(false, GetLastError());

  uint32_t status = 0;
  SetLastError(kUntouched);
  const bool queried =
      HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status);
  snprintf(line, sizeof line, " %u", status);
  Report("status", queried, line);
  if (!queried || status != 200) return Verdict(false, GetLastError());

  uint32_t available = 0;
  SetLastError(kUntouched);
  const bool any = InternetQueryDataAvailable(request, &available, 0, 0);
  snprintf(line, sizeof line, " %u", available);
  Report("available", any, line);
  if (!any || available == 0) return Verdict(false, GetLastError());

  char* buffer = static_cast<char*>(malloc(available));
  uint32_t total = 0, count = 0;
  bool read = true;
  for (;;) {
    SetLastError(kUntouched);
    read = InternetReadFile(request, buffer, available, &count);
    if (!read || count == 0) break;
    total += count;
  }
  free(buffer);
  snprintf(line, sizeof line, " %u bytes", total);
  Report("read", read, line);
  if (!read) return Verdict(false, GetLastError());

  uint32_t length = 0;
  if (HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length) &&
      total < length)
    return Verdict(false, ERROR_INTERNET_CONNECTION_RESET);
  return Verdict(true, total);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: vorn-fault-probe HOST PORT SECURE TIMEOUT_MS BODY\n");
    return 2;
  }
  const char* host = argv[1];
  const uint16_t port = static_cast<uint16_t>(atoi(argv[2]));
  const uint32_t flags = kRequestFlags | (atoi(argv[3]) ? INTERNET_FLAG_SECURE : 0);
  const uint32_t timeout = static_cast<uint32_t>(atoi(argv[4]));
  const uint32_t options[] = {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
                              INTERNET_OPTION_SEND_TIMEOUT};

  SetLastError(kUntouched);
  InetHandle session = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  Report("open", session != nullptr);
  if (!session) return Verdict(false, GetLastError());
  for (uint32_t option : options) InternetSetOptionA(session, option, timeout);

  SetLastError(kUntouched);
  InetHandle connection = InternetConnectA(session, host, port, nullptr, nullptr,
                                           INTERNET_SERVICE_HTTP, 0, 0);
  Report("connect", connection != nullptr);
  int result = 0;
  if (!connection) {
    result = Verdict(false, GetLastError());
  } else {
    SetLastError(kUntouched);
    InetHandle request =
        HttpOpenRequestA(connection, "POST", "/v2/VORNOnLine/v2/get_card_info.asp", "HTTP/1.0",
                         nullptr, nullptr, flags, 0);
    Report("request", request != nullptr);
    if (!request) {
      result = Verdict(false, GetLastError());
    } else {
      for (uint32_t option : options) InternetSetOptionA(request, option, timeout);
      result = Exchange(request, host, argv[5]);
      InternetCloseHandle(request);
    }
    InternetCloseHandle(connection);
  }
  InternetCloseHandle(session);
  return result;
}

// The handle records of the internet client on libcurl, and what its files
// share. No code but Internet.cpp, InternetTransfer.cpp and
// InternetErrors.cpp should ever include this header: the rest of the
// module reaches the client only through platform/platform.h.
//
// A session owns one curl multi handle, whose connection cache keeps the
// kept-alive connections of the session: a later request to the same host
// and port reuses one, as WinINet does. A request owns one easy handle for
// all its sends. Each send runs on the caller's thread through the multi
// handle, so that the send returns once the status line and headers are in
// and the body is pulled as the caller reads it.
#pragma once

#include <curl/curl.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "platform/platform.h"

namespace linux_inet {

// Codes of the Windows API that only this client gives.
constexpr uint32_t ERROR_INVALID_HANDLE = 6;
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr uint32_t ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr uint32_t ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr uint32_t ERROR_HTTP_INVALID_HEADER = 12153;
constexpr uint32_t ERROR_HTTP_HEADER_ALREADY_EXISTS = 12155;
constexpr uint32_t ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

// The length given for a zero-terminated text of header lines.
constexpr uint32_t kLengthOfZeroTerminated = 0xFFFFFFFFu;

// Calls f(line, length) for each line of a text of header lines, without
// its line end (CR or LF); empty lines are skipped. Stops at, and returns
// false for, the first call that returns false.
template <typename Function>
bool ForEachLine(const char* text, uint32_t textLength, Function f) {
  const size_t length = textLength == kLengthOfZeroTerminated ? strlen(text) : textLength;
  for (size_t start = 0; start < length;) {
    size_t end = start;
    while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
    if (end > start && !f(text + start, end - start)) return false;
    start = end + 1;
  }
  return true;
}

enum class Kind : uint32_t {
  Session = 0x53657373,     // marks a live record; anything else is refused
  Connection = 0x436f6e6e,
  Request = 0x52657175,
};

// The connect, send and receive time-outs in milliseconds that were set on
// a handle. A request uses its own, else its connection's, else its
// session's, else the defaults below.
struct Timeouts {
  uint32_t value[3];
  bool set[3];
};
enum TimeoutIndex { ConnectTimeout = 0, SendTimeout = 1, ReceiveTimeout = 2 };

struct Handle {
  Kind kind;
  Handle* parent;
  int openChildren;  // a record is freed once it is closed and has none
  bool closed;
  Timeouts timeouts;
};

// The system's trust store that a session's secure requests verify
// against, chosen at the first of them (InternetTransfer.cpp).
enum class TrustStore : uint8_t { Unchosen, Folder, Bundle };

struct Session : Handle {
  CURLM* multi;
  char* agent;      // User-Agent, or null for none
  bool noProxy;     // INTERNET_OPEN_TYPE_DIRECT
  TrustStore trust;
};

struct Connection : Handle {
  char* host;
  uint16_t port;
};

// One header line as the caller added it, "Name: value".
struct HeaderLines {
  char** lines;
  size_t count;
  size_t capacity;
};

// The state of the send under way on a request.
struct Transfer {
  bool active;        // the easy handle is in the session's multi handle
  bool connected;     // the connection stands (or was reused)
  bool headersDone;   // the final status line and its headers are in
  bool done;          // curl has ended the transfer with `result`
  CURLcode result;
  uint32_t error;     // a failure of this client's own (a time-out), or 0
  bool paused;        // curl holds body data until the reader drains `pending`
  curl_off_t bodyLength;
  curl_off_t uploaded;    // body bytes sent
  uint64_t sentAt;        // when the whole request had gone out (ms), or 0
  uint64_t lastProgress;  // when a byte last went out or came in (ms)
  unsigned char* pending; // body bytes received and not read yet
  size_t pendingStart;
  size_t pendingLength;
  size_t pendingCapacity;
};

// The head of the response, as received (InternetHead.cpp).
struct ReceivedHead {
  char* text;
  size_t length;
  size_t capacity;
  bool blockEnded;  // the last line kept was the empty line that ends a block
  bool tooLong;     // the head passed the most that is kept: the transfer ended
};

struct Request : Handle {
  CURL* easy;
  char* verb;
  char* object;
  bool http10;
  uint32_t flags;
  HeaderLines headers;
  curl_slist* sentHeaders;  // the list handed to curl for the current send
  Transfer transfer;
  ReceivedHead head;
};

// ---- Internet.cpp ----------------------------------------------------------
// The index of the header line whose name is the first `nameLength`
// characters of `line` (in any case), or -1.
long FindHeader(const HeaderLines& headers, const char* line, size_t nameLength);

// ---- InternetTransfer.cpp --------------------------------------------------
// Starts a send of the body with the request's headers (and `extra`, for
// this send only) and waits until the response's headers are in. False
// with a WinINet code in *error when the exchange failed first.
bool StartSend(Request* request, const char* extra, uint32_t extraLength,
               const void* body, uint32_t bodyLength, uint32_t* error);
// Waits until body bytes are pending or the body has ended. False with a
// code in *error when the transfer failed or timed out with nothing
// pending.
bool WaitForBody(Request* request, uint32_t* error);
// Takes up to `capacity` pending bytes; returns how many.
size_t TakeBody(Request* request, void* buffer, size_t capacity);
// Ends the send under way, if any; an unfinished one loses its connection.
void StopTransfer(Request* request);
// The easy handle's resources, at close.
void FreeTransfer(Request* request);

// ---- InternetHead.cpp -----------------------------------------------------
// Keeps one line of the response's head; false when memory ran out or the
// head grew too long.
bool KeepHeadLine(ReceivedHead& head, const char* data, size_t length);
// Empties the head, for a new send.
void ForgetHead(ReceivedHead& head);
// The code of a transfer that ended before its head was in: a head too
// long to keep is no valid response (12152); otherwise `otherwise`.
uint32_t HeadEndedTransfer(const ReceivedHead& head, uint32_t otherwise);
void FreeHead(ReceivedHead& head);
// The head into a text buffer, as HttpQueryInfoA gives a text.
bool CopyHead(const ReceivedHead& head, char* buffer, uint32_t* length);

// ---- InternetErrors.cpp ----------------------------------------------------
// The WinINet code that stands for how curl ended a transfer, before the
// response's head was in or while its body came.
uint32_t WinInetError(CURL* easy, CURLcode result, bool inBody);
// The code of a send or receive time-out of this client's own.
uint32_t SilenceTimeoutError(bool inBody);

}  // namespace linux_inet

// The handle records of the internet client on libcurl, and what its files
// share. No code but the Internet*.cpp files should ever include this
// header: the rest of the module reaches the client only through
// platform/platform.h.
//
// A session owns one curl multi handle, whose connection cache keeps the
// kept-alive connections of the session: a later request to the same host
// and port reuses one, as WinINet does. A request owns one easy handle for
// all its sends. Each send runs on the caller's thread through the multi
// handle, so that the send returns once the status line and headers are in
// and the body is pulled as the caller reads it.
//
// The core closes every handle before the one it was opened on, so a
// record is freed when it is closed.
#pragma once

#include <curl/curl.h>
#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

namespace linux_inet {

// Codes of the Windows API that only this client gives.
constexpr uint32_t ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr uint32_t ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr uint32_t ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

enum class Kind : uint32_t { Session = 1, Connection, Request };

// The connect, send and receive time-outs in milliseconds that were set on
// a handle. A request uses its own, else its connection's, else its
// session's, else the defaults of InternetTransfer.cpp.
struct Timeouts {
  uint32_t value[3];
  bool set[3];
};
enum TimeoutIndex { ConnectTimeout = 0, SendTimeout = 1, ReceiveTimeout = 2 };

struct Handle {
  Kind kind;
  Handle* parent;
  Timeouts timeouts;
};

// The system's trust store that a session's secure requests verify
// against, chosen at the first of them (InternetTrustStore.cpp).
enum class TrustStore : uint8_t { Unchosen, Folder, Bundle };

struct Session : Handle {
  CURLM* multi;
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
  char* object;
  uint32_t flags;
  HeaderLines headers;
  curl_slist* sentHeaders;  // the list handed to curl for the current send
  Transfer transfer;
  ReceivedHead head;
};

inline Session* SessionOf(const Request* request) {
  return static_cast<Session*>(request->parent->parent);
}

// ---- InternetTransfer.cpp --------------------------------------------------
// Starts a send of the body with the request's headers and waits until the
// response's headers are in. False with a WinINet code in *error when the
// exchange failed first.
bool StartSend(Request* request, const void* body, uint32_t bodyLength, uint32_t* error);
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

// ---- InternetTrustStore.cpp ------------------------------------------------
// Points a fresh easy handle of the session at the system's trust store.
bool TrustSystemStore(Session* session, CURL* easy);

// ---- InternetHead.cpp -----------------------------------------------------
// Whether a header line is the empty line that ends a block of the head.
bool IsEmptyLine(const char* data, size_t length);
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

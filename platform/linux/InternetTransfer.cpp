// One send of a request on its curl easy handle, driven through the
// session's multi handle on the caller's thread.
//
// curl_easy_perform would run the whole exchange at once and collect the
// whole body, however long or endless, before the caller read a byte of it,
// which defeats the caller's own limits on time and size. Here a send runs
// the multi handle only until the status line and headers are in; the body
// then arrives as the caller asks for it, one piece at a time: curl's
// delivery is paused while a piece waits to be read, so no more than one
// piece (16 KiB) is held. Each call blocks until it is done, as WinINet's
// synchronous calls do, and starts no thread of its own.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "platform/linux/InternetHandles.h"

namespace linux_inet {
namespace {

// WinINet's defaults where nothing was set: connect 60 s, send and
// receive 30 s. A value of 0 means no limit.
constexpr uint32_t kDefaultTimeouts[3] = {60000, 30000, 30000};
// The longest single wait in curl_multi_poll, so that the time-outs are
// looked at again even when curl asks for nothing sooner.
constexpr int kLongestPollMs = 1000;

uint64_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

Connection* ConnectionOf(const Request* request) {
  return static_cast<Connection*>(request->parent);
}

// The effective time-out of the request, in milliseconds (0: no limit).
uint32_t EffectiveTimeout(const Request* request, TimeoutIndex which) {
  for (const Handle* record = request; record; record = record->parent)
    if (record->timeouts.set[which]) return record->timeouts.value[which];
  return kDefaultTimeouts[which];
}

// ---- Callbacks of the easy handle ----------------------------------------

// Called once the connection stands, new or reused, TLS included, right
// before the request goes out.
int OnConnected(void* user, char*, char*, int, int) {
  Transfer& transfer = static_cast<Request*>(user)->transfer;
  transfer.connected = true;
  transfer.lastProgress = NowMs();
  if (transfer.bodyLength == 0) transfer.sentAt = transfer.lastProgress;
  return CURL_PREREQFUNC_OK;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  Transfer& transfer = static_cast<Request*>(user)->transfer;
  if (uploaded > transfer.uploaded) {
    transfer.uploaded = uploaded;
    transfer.lastProgress = NowMs();
    if (uploaded >= transfer.bodyLength && !transfer.sentAt) transfer.sentAt = transfer.lastProgress;
  }
  return 0;
}

// Each header line of the response; the empty line ends a block, which is
// the final one when its status is not an interim 1xx.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  Request* request = static_cast<Request*>(user);
  const size_t length = size * count;
  request->transfer.lastProgress = NowMs();
  if (!request->transfer.headersDone && !KeepHeadLine(request->head, data, length))
    return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
  if (IsEmptyLine(data, length)) {
    long status = 0;
    curl_easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200) request->transfer.headersDone = true;
  }
  return length;
}

// A piece of the body: kept while nothing else waits to be read, otherwise
// curl holds it and pauses until the reader has drained `pending`.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Transfer& transfer = static_cast<Request*>(user)->transfer;
  const size_t length = size * count;
  if (transfer.pendingLength > 0) {
    transfer.paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (length > transfer.pendingCapacity) {
    unsigned char* grown = static_cast<unsigned char*>(realloc(transfer.pending, length));
    if (!grown) return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
    transfer.pending = grown;
    transfer.pendingCapacity = length;
  }
  memcpy(transfer.pending, data, length);
  transfer.pendingStart = 0;
  transfer.pendingLength = length;
  transfer.lastProgress = NowMs();
  return length;
}

// ---- Setting up a send ---------------------------------------------------

// http or https, the connection's host and port, the request's object.
char* BuildUrl(const Request* request) {
  const Connection* connection = ConnectionOf(request);
  const bool secure = request->flags & platform::INTERNET_FLAG_SECURE;
  CURLU* url = curl_url();
  if (!url) return nullptr;
  char port[8];
  snprintf(port, sizeof port, "%u", static_cast<unsigned>(connection->port));
  char* text = nullptr;
  if (curl_url_set(url, CURLUPART_SCHEME, secure ? "https" : "http", 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_HOST, connection->host, 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_PORT, port, 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_PATH, request->object, 0) == CURLUE_OK)
    curl_url_get(url, CURLUPART_URL, &text, 0);
  curl_url_cleanup(url);
  return text;
}

bool Append(curl_slist** list, const char* line) {
  curl_slist* grown = curl_slist_append(*list, line);
  if (!grown) return false;
  *list = grown;
  return true;
}

// The request's lines exactly as the caller added them, the two that its
// flags stand for, and empty lines that keep curl from adding headers of
// its own ("Accept: */*", "Expect: 100-continue").
curl_slist* BuildHeaders(const Request* request) {
  const HeaderLines& headers = request->headers;
  curl_slist* list = nullptr;
  bool ok = true;
  for (size_t i = 0; ok && i < headers.count; ++i) ok = Append(&list, headers.lines[i]);
  if (ok && (request->flags & platform::INTERNET_FLAG_RELOAD))
    ok = Append(&list, "Cache-Control: no-cache");
  if (ok && (request->flags & platform::INTERNET_FLAG_KEEP_CONNECTION))
    ok = Append(&list, "Connection: Keep-Alive");
  ok = ok && Append(&list, "Accept:") && Append(&list, "Expect:");
  if (!ok) {
    curl_slist_free_all(list);
    return nullptr;
  }
  return list;
}

// Options that stay for every send of the request.
bool PrepareEasyHandle(Request* request) {
  request->easy = curl_easy_init();
  CURL* easy = request->easy;
  if (!easy) return false;
  char* url = BuildUrl(request);
  bool ok = url && curl_easy_setopt(easy, CURLOPT_URL, url) == CURLE_OK;
  curl_free(url);
  ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0) == CURLE_OK &&
       // A redirect is a status like any other, never followed.
       curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
       // The peer and its name are checked against the system's trust store.
       curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
       (!(request->flags & platform::INTERNET_FLAG_SECURE) ||
        TrustSystemStore(SessionOf(request), easy)) &&
       curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
       // A lookup that outlasts the connect time-out is left to end on its
       // own thread, not waited for (libcurl stays loaded for it,
       // InternetLibrary.cpp): without this, curl joins that thread when
       // the transfer ends, and a name server that never answers would hold
       // the check for as long as the system's resolver retries.
       curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_PRIVATE, request) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_HEADERDATA, request) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_WRITEDATA, request) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, OnConnected) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_PREREQDATA, request) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request) == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  return ok;
}

// The body (a POST's), headers and connect time-out of this send.
bool SetSendOptions(Request* request, const void* body, uint32_t bodyLength) {
  CURL* easy = request->easy;
  curl_slist_free_all(request->sentHeaders);
  request->sentHeaders = BuildHeaders(request);
  if (!request->sentHeaders) return false;
  bool ok = curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->sentHeaders) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodyLength)) ==
                CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body) == CURLE_OK;
  const uint32_t connect = EffectiveTimeout(request, ConnectTimeout);
  // curl reads 0 as its own default of 300 s.
  ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(connect)) == CURLE_OK;
  return ok;
}

// ---- Running the multi handle --------------------------------------------

// Marks the transfers that curl has ended.
void CollectFinished(CURLM* multi) {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    Request* request = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
    if (!request) continue;
    request->transfer.done = true;
    request->transfer.result = message->data.result;
  }
}

// How long a wait of the request may last, counted from when: nothing of
// our own while connecting (curl's connect time-out covers the name
// lookup, the connect and the TLS handshake); the send time-out of silence
// while the request goes out; the receive time-out in all for the
// response's head once the request is out, so that a head that trickles in
// line by line cannot hold the caller longer; and the receive time-out of
// silence before each piece of the body.
struct WaitLimit {
  uint32_t limit;  // milliseconds; 0: none
  uint64_t since;
};

uint64_t Later(uint64_t a, uint64_t b) { return a > b ? a : b; }

WaitLimit LimitOfWait(const Request* request, uint64_t waitStart) {
  const Transfer& transfer = request->transfer;
  if (!transfer.connected) return {0, waitStart};
  if (!transfer.headersDone && !transfer.sentAt)
    return {EffectiveTimeout(request, SendTimeout), Later(waitStart, transfer.lastProgress)};
  if (!transfer.headersDone)
    return {EffectiveTimeout(request, ReceiveTimeout), Later(waitStart, transfer.sentAt)};
  return {EffectiveTimeout(request, ReceiveTimeout), Later(waitStart, transfer.lastProgress)};
}

enum class Until { Headers, Body };

bool Reached(const Request* request, Until until) {
  const Transfer& transfer = request->transfer;
  if (transfer.done) return true;
  return until == Until::Headers ? transfer.headersDone : transfer.pendingLength > 0;
}

// Runs the session's transfers until the request has reached the point,
// or ended. False with the code in `transfer.error` when the request waited
// longer than its time-out allows, or curl failed as a whole.
bool Drive(Request* request, Until until) {
  Transfer& transfer = request->transfer;
  CURLM* multi = SessionOf(request)->multi;
  const uint64_t waitStart = NowMs();
  for (;;) {
    int running = 0;
    const CURLMcode performed = curl_multi_perform(multi, &running);
    CollectFinished(multi);
    if (Reached(request, until)) return true;
    if (performed != CURLM_OK) {
      transfer.error = performed == CURLM_OUT_OF_MEMORY ? platform::ERROR_NOT_ENOUGH_MEMORY
                                                        : ERROR_INTERNET_INTERNAL_ERROR;
      return false;
    }
    int wait = kLongestPollMs;
    const WaitLimit limit = LimitOfWait(request, waitStart);
    if (limit.limit != 0) {
      const uint64_t waited = NowMs() - limit.since;
      if (waited >= limit.limit) {
        transfer.error = SilenceTimeoutError(transfer.headersDone);
        return false;
      }
      if (limit.limit - waited < uint64_t(wait)) wait = static_cast<int>(limit.limit - waited);
    }
    curl_multi_poll(multi, nullptr, 0, wait, nullptr);
  }
}

void ResetTransfer(Transfer& transfer) {
  unsigned char* pending = transfer.pending;
  const size_t capacity = transfer.pendingCapacity;
  transfer = Transfer();
  transfer.pending = pending;
  transfer.pendingCapacity = capacity;
  transfer.lastProgress = NowMs();
}

}  // namespace

bool StartSend(Request* request, const void* body, uint32_t bodyLength, uint32_t* error) {
  StopTransfer(request);
  ResetTransfer(request->transfer);
  ForgetHead(request->head);
  request->transfer.bodyLength = bodyLength;
  if (!request->easy && !PrepareEasyHandle(request)) {
    curl_easy_cleanup(request->easy);  // made again at the next send
    request->easy = nullptr;
    *error = platform::ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  if (!SetSendOptions(request, body, bodyLength)) {
    *error = platform::ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  if (curl_multi_add_handle(SessionOf(request)->multi, request->easy) != CURLM_OK) {
    *error = ERROR_INTERNET_INTERNAL_ERROR;
    return false;
  }
  request->transfer.active = true;
  Transfer& transfer = request->transfer;
  if (!Drive(request, Until::Headers)) {
    *error = transfer.error;
    StopTransfer(request);
    return false;
  }
  if (!transfer.headersDone) {  // ended before a whole response head came
    *error = HeadEndedTransfer(
        request->head,
        WinInetError(request->easy,
                     transfer.result == CURLE_OK ? CURLE_WEIRD_SERVER_REPLY : transfer.result,
                     false));
    StopTransfer(request);
    return false;
  }
  return true;
}

bool WaitForBody(Request* request, uint32_t* error) {
  Transfer& transfer = request->transfer;
  if (transfer.pendingLength > 0) return true;
  if (transfer.error) {  // an earlier wait of ours timed out
    *error = transfer.error;
    return false;
  }
  if (transfer.paused && transfer.active) {
    transfer.paused = false;
    curl_easy_pause(request->easy, CURLPAUSE_CONT);  // may hand the held piece over at once
  }
  if (transfer.active && !Reached(request, Until::Body) &&
      !Drive(request, Until::Body)) {
    *error = transfer.error;
    StopTransfer(request);  // the connection is in an unknown state
    return false;
  }
  if (transfer.pendingLength > 0 || !transfer.done || transfer.result == CURLE_OK) return true;
  *error = WinInetError(request->easy, transfer.result, true);
  return false;
}

size_t TakeBody(Request* request, void* buffer, size_t capacity) {
  Transfer& transfer = request->transfer;
  const size_t count = transfer.pendingLength < capacity ? transfer.pendingLength : capacity;
  if (count == 0) return 0;
  memcpy(buffer, transfer.pending + transfer.pendingStart, count);
  transfer.pendingStart += count;
  transfer.pendingLength -= count;
  return count;
}

void StopTransfer(Request* request) {
  if (!request->transfer.active) return;
  curl_multi_remove_handle(SessionOf(request)->multi, request->easy);
  request->transfer.active = false;
}

void FreeTransfer(Request* request) {
  StopTransfer(request);
  if (request->easy) curl_easy_cleanup(request->easy);
  curl_slist_free_all(request->sentHeaders);
  free(request->transfer.pending);
  FreeHead(request->head);
}

}  // namespace linux_inet

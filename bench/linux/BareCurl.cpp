// The bare web-form POST on libcurl, for the Linux build's throughput
// reference (bench/BareReference.h): the request that platform/linux/
// makes of curl for a web-form check, without the module around it.
#include <curl/curl.h>

#include <string>

#include "bench/BareReference.h"
#include "bench/WebFormRequest.h"
#include "platform/platform.h"

namespace bench {
namespace {

size_t Count(char*, size_t size, size_t count, void* total) {
  *static_cast<size_t*>(total) += size * count;
  return size * count;
}

// The module's three lines, the two that its flags stand for, and none of
// curl's own (Accept, Expect).
curl_slist* Headers(const WebFormRequest& r, size_t bodyLength) {
  const std::string lines[] = {
      std::string("Host: ") + r.host, "Content-Type: application/x-www-form-urlencoded",
      "Content-Length: " + std::to_string(bodyLength), "Cache-Control: no-cache",
      "Connection: Keep-Alive", "Accept:", "Expect:"};
  curl_slist* list = nullptr;
  for (const std::string& line : lines) list = curl_slist_append(list, line.c_str());
  return list;
}

// One POST for web account i, on an easy handle of its own.
bool Post(long i) {
  const WebFormRequest r = ModuleWebFormRequest();
  std::string body;
  if (!BareWebFormBody(i, &body)) return false;
  const bool secure = r.flags & platform::INTERNET_FLAG_SECURE;
  const std::string url = std::string(secure ? "https://" : "http://") + r.host + ":" +
                          std::to_string(r.port) + r.path;
  CURL* easy = curl_easy_init();
  if (!easy) return false;
  curl_slist* headers = Headers(r, body.size());
  size_t received = 0;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(body.size()));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(r.timeoutMs));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Count);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
  const CURLcode result = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
  return result == CURLE_OK && status == 200 && received > 0;
}

}  // namespace

BareCheck BareCheckOf(const std::string& kind) { return kind == "curl-web" ? Post : nullptr; }

}  // namespace bench

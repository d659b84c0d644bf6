// The simulator's control API over libcurl.
#include "tests/posix/SimControl.h"

#include <curl/curl.h>
#include <stdlib.h>

namespace sim {
namespace {

// libcurl may deliver a body in several pieces, so they are appended. Returning less than the full
// byte count would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Yields null when VORN_SIM_CONTROL is unset, the transfer fails or the status is not 200. A 200
// reply that is not JSON yields a discarded value, which is not null, so Reset and PointHost count
// it as success.
Json Call(const std::string& path, bool post) {
  const char* base = getenv("VORN_SIM_CONTROL");
  if (!base) return Json();
  CURL* easy = curl_easy_init();
  std::string body;
  const std::string url = base + path;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  // Even an empty body makes this a POST; the parameters travel in the query string.
  if (post) curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
  const CURLcode result = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  if (result != CURLE_OK || status != 200) return Json();
  return Json::parse(body, nullptr, false);
}

}  // namespace

Json Get(const std::string& path) { return Call(path, false); }
Json Post(const std::string& path) { return Call(path, true); }

bool Reset() { return !Post("/reset?switches=1").is_null(); }

// The port must be present in stats, since operator[] on a const value cannot add a missing key. A
// counter absent under the port reads as 0.
PortCounts Counts(const Json& stats, int port) {
  PortCounts counts;
  const Json& p = stats["ports"][std::to_string(port)];
  counts.connections = p.value("connections", 0LL);
  counts.handshakes = p.value("tls_handshakes", 0LL);
  counts.requests = p.value("requests", 0LL);
  return counts;
}

Json Requests() { return Get("/stats")["requests"]; }

bool PointHost(const std::string& name, const std::string& address) {
  return !Post("/hosts?name=" + name + "&addr=" + address).is_null();
}

}  // namespace sim

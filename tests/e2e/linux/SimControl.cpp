// The control API's transport on Linux: libcurl's easy interface, never
// through a proxy.
#include "tests/e2e/SimControl.h"

#include <curl/curl.h>

namespace sim {
namespace {

// libcurl may hand over the body in several pieces, so each is appended; returning any other count
// would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

bool Call(const char* verb, const std::string& path, std::string* body) {
  CURL* easy = curl_easy_init();
  if (!easy) return false;
  // Collect only appends, so text from an earlier call would otherwise stay in front.
  body->clear();
  const std::string url =
      std::string("http://") + kControlHost + ":" + std::to_string(kControlPort) + path;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, body);
  // The empty body turns the request into a POST; any other verb goes out as GET.
  if (std::string(verb) == "POST") curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
  const CURLcode result = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  // A 404 still gives CURLE_OK, hence the status check; the body then holds the error page.
  return result == CURLE_OK && status == 200;
}

}  // namespace sim

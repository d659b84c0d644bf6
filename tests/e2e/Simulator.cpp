// The simulator's control answers read with nlohmann/json.
#include "tests/e2e/Simulator.h"

#include "tests/e2e/SimControl.h"

namespace sim {
namespace {

// The answer to one control call as JSON; null when there is none.
Json Answer(const char* verb, const std::string& path) {
  std::string body;
  if (!Call(verb, path, &body)) return Json();
  Json answer = Json::parse(body, nullptr, false);  // "discarded" when malformed
  // Malformed text and no answer at all thus look alike to callers: both are null.
  return answer.is_discarded() ? Json() : answer;
}

// Asked for once, at the first use, and kept until the process ends, so the references that Find
// returns stay valid between calls. A failed first call is kept too, as null, on which at()
// throws.
const Json& Accounts() {
  static const Json accounts = Get("/accounts");
  return accounts;
}

// The first account whose `keyName` equals `key`. Without a match it is a static empty object,
// which is safe to refer to but makes the caller's next at("reply") or at("info") throw.
const Json& Find(const char* list, const char* keyName, const std::string& key) {
  static const Json none = Json::object();
  for (const Json& account : Accounts().at(list))
    if (account.value(keyName, "") == key) return account;
  return none;
}

// A value of the data file: a text, or {"repeat": text, "times": n}.
std::string Expand(const Json& value) {
  if (!value.is_object()) return value.get<std::string>();
  std::string text;
  // {"repeat": "ab", "times": 3} gives "ababab"; zero times gives an empty text.
  for (long long i = 0; i < value.at("times").get<long long>(); ++i)
    text += value.at("repeat").get<std::string>();
  return text;
}

}  // namespace

Json Get(const std::string& path) { return Answer("GET", path); }
Json Post(const std::string& path) { return Answer("POST", path); }

bool Reset() { return !Post("/reset?switches=1").is_null(); }

// Both texts go into the query as they are, so they must not need percent-encoding.
bool PointHost(const std::string& name, const std::string& address) {
  return !Post("/hosts?name=" + name + "&addr=" + address).is_null();
}

// The ports are keyed by their decimal text, so 8080 is looked up as "8080"; a port that the
// reading lacks throws.
PortCounts Counts(const Json& stats, int port) {
  const Json& p = stats.at("ports").at(std::to_string(port));
  PortCounts counts;
  counts.connections = p.at("connections").get<long long>();
  counts.handshakes = p.at("tls_handshakes").get<long long>();
  counts.requests = p.at("requests").get<long long>();
  return counts;
}

PortCounts Counts(int port) { return TotalCounts({port}); }

PortCounts TotalCounts(const std::vector<int>& ports) {
  // Read once before the loop, so that all the sums describe the same moment.
  const Json stats = Get("/stats?log=0");
  PortCounts total;
  for (int port : ports) {
    const PortCounts counts = Counts(stats, port);
    total.connections += counts.connections;
    total.handshakes += counts.handshakes;
    total.requests += counts.requests;
  }
  return total;
}

// Leaves out log=0, unlike the other readings, because it needs the log itself.
Json Requests() { return Get("/stats").at("requests"); }
Json Logoffs() { return Get("/stats?log=0").at("logoffs"); }
Json Sessions() { return Get("/stats?log=0").at("sessions"); }

std::string WebValue(const std::string& login, const std::string& key) {
  return Expand(Find("web", "login", login).at("reply").at(key));
}

std::string CardValue(const std::string& card, const std::string& key) {
  return Expand(Find("cards", "card", card).at("info").at(key));
}

// An entry is either the plain text or an object that holds it under "msg".
std::string Message(const std::string& name) {
  const Json& message = Accounts().at("messages").at(name);
  return message.is_object() ? message.at("msg").get<std::string>()
                             : message.get<std::string>();
}

}  // namespace sim

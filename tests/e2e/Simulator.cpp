#include "tests/e2e/Simulator.h"

#include "tests/e2e/SimControl.h"

namespace sim {
namespace {

const Json& Accounts() {
  static const Json accounts = Get("/accounts");
  return accounts;
}

const Json& Find(const char* list, const char* keyName, const std::string& key) {
  static const Json null;
  for (const Json& account : Accounts()[list].Items())
    if (account[keyName].String() == key) return account;
  return null;
}

// A value of the data file: a text, or {"repeat": text, "times": n}.
std::string Expand(const Json& value) {
  if (value.kind() != Json::Kind::Object) return value.String();
  std::string text;
  for (long long i = 0; i < value["times"].Int(); ++i) text += value["repeat"].String();
  return text;
}

}  // namespace

bool Reset() { return !Post("/reset?switches=1").IsNull(); }

PortCounts Counts(int port) { return TotalCounts({port}); }

PortCounts TotalCounts(std::initializer_list<int> ports) {
  const Json stats = Get("/stats?log=0");
  PortCounts counts;
  for (int port : ports) {
    const Json& p = stats["ports"][std::to_string(port)];
    counts.connections += p["connections"].Int();
    counts.handshakes += p["tls_handshakes"].Int();
    counts.requests += p["requests"].Int();
  }
  return counts;
}

Json Requests() { return Get("/stats")["requests"]; }
Json Logoffs() { return Get("/stats?log=0")["logoffs"]; }
Json Sessions() { return Get("/stats?log=0")["sessions"]; }

std::string WebValue(const std::string& login, const std::string& key) {
  return Expand(Find("web", "login", login)["reply"][key]);
}

std::string CardValue(const std::string& card, const std::string& key) {
  return Expand(Find("cards", "card", card)["info"][key]);
}

std::string Message(const std::string& name) {
  const Json& message = Accounts()["messages"][name];
  return message.kind() == Json::Kind::Object ? message["msg"].String() : message.String();
}

}  // namespace sim

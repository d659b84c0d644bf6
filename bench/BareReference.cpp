// What the two bare web-form POSTs share (bench/BareReference.h): the
// password digests that the simulator lists, and the body of one POST.
#include "bench/BareReference.h"

#include <map>

#include "tests/e2e/LoadAccounts.h"
#include "tests/e2e/Simulator.h"

namespace bench {
namespace {

// Web login -> the MD5 digest that the simulator expects, as it lists it;
// filled before the threads start, then only read.
std::map<std::string, std::string>& Digests() {
  static std::map<std::string, std::string> digests;
  return digests;
}

}  // namespace

bool PrepareBareWebForm() {
  Digests().clear();
  const sim::Json accounts = sim::Get("/accounts");
  if (accounts.contains("web"))
    for (const sim::Json& account : accounts["web"])
      Digests()[account.value("login", "")] = account.value("digest", "");
  return !Digests().empty();
}

bool BareWebFormBody(long i, std::string* body) {
  const load::Expected account = load::WebAccount(int(i % 1000));
  const auto digest = Digests().find(account.login);
  if (digest == Digests().end()) return false;
  *body = "Login=" + account.login + "&Password=" + digest->second + "\r\n";
  return true;
}

}  // namespace bench

// Queries from several threads at once share nothing: each thread's
// results are its own account's. Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/unit/QuerySupport.h"

namespace {

// Eight threads run the same loop of account checks, each resetting, scripting and inspecting the
// fake platform without taking a lock. Even account numbers are answered with one web form reply,
// odd ones with a four-reply SOAP dialogue. The account number is built into login, money and
// tariff alike, so a value that strayed in from another account shows up as a mismatch.
std::string WebFormReply(int account) {
  return "<code>0</code><money>" + std::to_string(account) + ".5</money><tarif>T" +
         std::to_string(account) + "</tarif><tarif_days>" + std::to_string(account) +
         "</tarif_days>";
}

std::string Soap(const std::string& operation, const std::string& inner) {
  return "<soap:Envelope><soap:Body><" + operation + "Response>" + inner + "</" + operation +
         "Response></soap:Body></soap:Envelope>";
}

void ScriptCardDialogue(int account) {
  auto& r = fake::Script().responses;
  const std::string n = std::to_string(account);
  r.push_back(support::Ok(Soap("GetRealmIdByCard", "<GetRealmIdByCardResult>1</GetRealmIdByCardResult>")));
  r.push_back(support::Ok(Soap("LoginByRealmID2", "<sessionID>s" + n + "</sessionID><userIP>ip</userIP>")));
  r.push_back(support::Ok(Soap("GetCardInfo", "<MONEY>" + n + ".25</MONEY><TARIF_PLAN_COMMENT>C" +
                                                  n + "</TARIF_PLAN_COMMENT>")));
  r.push_back(support::Ok("x"));
}

// One thread's run of checks; counts the checks whose results were wrong.
void CheckAccounts(int thread, int checks, std::atomic<int>& wrong) {
  for (int i = 0; i < checks; ++i) {
    // With 200 checks, thread 3 takes accounts 3000 to 3199. No two threads share an account as
    // long as checks stays at or below 1000.
    const int account = thread * 1000 + i;
    const bool card = (account % 2) == 1;
    fake::Reset();
    if (card)
      ScriptCardDialogue(account);
    else
      fake::Script().responses.push_back(support::Ok(WebFormReply(account)));
    const std::string login = card ? std::to_string(7000000000LL + account)
                                   : "user" + std::to_string(account);
    const auto out = support::Check(login.c_str(), "pw");
    const std::string tariff = (card ? "C" : "T") + std::to_string(account);
    // Quarters and halves are exact in binary, so the money can be compared with != and no
    // tolerance.
    const double money = account + (card ? 0.25 : 0.5);
    const std::string expectedBody = card ? "<CardName>" + login + "</CardName>"
                                          : "Login=" + login + "&";
    // The order matters: Sent() is tested for being empty before its first element is read.
    if (out.result != -1 || out.money != money || tariff != out.tariff ||
        fake::Sent().empty() || fake::Sent()[0].body.find(expectedBody) == std::string::npos ||
        !fake::OpenHandles().empty())
      ++wrong;
  }
}

TEST(Concurrency, EightThreadsEachGetTheirOwnAccountsResults) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // std::thread copies its arguments and an atomic cannot be copied, hence std::ref.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back(CheckAccounts, t, 200, std::ref(wrong));
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace

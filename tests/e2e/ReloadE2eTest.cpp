// A host that loads the module, checks one account and frees it again, for
// example each time the subscriber edits the list of accounts: 1,500 such
// rounds in one process, more than a Windows process has thread-local
// storage slots. The process must live on, every check give its account's
// values, the module really leave the process each time, and handles and
// memory stay within a bound of where they were after 50 rounds. Under ASan
// it makes a tenth of the rounds (Sanitizers.h).
//
// Natively this case is a program of its own (vorn-e2e-reload), which does
// not link libcurl as the other cases' control client does: a host that does
// not use libcurl itself, in which the library's first load brings libcurl
// in and its unloads must leave the process sound.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "tests/e2e/Footprint.h"
#include "tests/e2e/LoadAccounts.h"
#include "tests/e2e/Module.h"
#include "tests/e2e/Sanitizers.h"

namespace e2e {
namespace {

using footprint::Footprint;
using footprint::Measure;
using module_under_test::CheckResult;
using module_under_test::CheckWith;
using module_under_test::FreshModule;

constexpr int Rounds = LongRun(1500), EarlyRounds = 50;

// One round: load, check, free; counts what went wrong. `unseen` counts
// rounds in which the loaded module could not be found in the process,
// which would make `stayed` prove nothing.
struct Tally {
  int notLoaded = 0, unseen = 0, wrong = 0, stayed = 0;
};

void Round(int round, Tally& tally) {
  const load::Expected e = load::MixedAccount(round);
  std::string path;
  {
    FreshModule module;
    if (!module.Loaded()) {
      ++tally.notLoaded;
      return;
    }
    path = module.Path();
    if (!footprint::LibraryLoaded(path)) ++tally.unseen;
    const CheckResult r = CheckWith(module.exports(), e.login, e.password);
    if (r.result != -1 || r.money != e.money || r.tariff != e.tariff) ++tally.wrong;
  }
  if (footprint::LibraryLoaded(path)) ++tally.stayed;
}

TEST(ReloadE2e, LoadCheckAndFreeFifteenHundredTimesInOneProcess) {
  Tally tally;
  Footprint early;
  for (int round = 0; round < Rounds; ++round) {
    Round(round, tally);
    if (round + 1 == EarlyRounds) early = Measure();
    if ((round + 1) % 250 == 0) {
      printf("[ reload ] %d rounds\n", round + 1);
      fflush(stdout);
    }
  }
  const Footprint late = Measure();
  EXPECT_EQ(tally.notLoaded, 0);
  EXPECT_EQ(tally.unseen, 0) << "rounds whose loaded module was not found by its path";
  EXPECT_EQ(tally.wrong, 0);
  EXPECT_EQ(tally.stayed, 0) << "rounds after which the module stayed in the process";
  footprint::ExpectSteady(early, late, "50 rounds", std::to_string(Rounds).c_str());
}

}  // namespace
}  // namespace e2e

// Shared pieces of the end-to-end tests: a fixture that resets the
// simulator, and the texts the module answers with, in UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "module/resources/texts.h"
#include "tests/e2e/Build.h"
#include "tests/e2e/Module.h"
#include "tests/e2e/Simulator.h"

namespace e2e {

using module_under_test::Check;
using module_under_test::CheckResult;
using sim::Json;

// Every test starts from a simulator with zero counters and default
// switches, and gives them back as it found them.
class SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim::Reset()) << "simulator unreachable"; }
  void TearDown() override { sim::Reset(); }
};

inline std::string InvalidAnswer() { return VORN_TEXT_5; }

inline bool IsConnectionFailure(const std::string& text) {
  const std::string prefix = module_under_test::ConnectionFailurePrefix();
  return text.compare(0, prefix.size(), prefix) == 0 && text.size() > prefix.size() + 1 &&
         text.back() == '.';
}

// The connection-failure text with the given code, as the module writes it.
inline std::string ConnectionFailureText(long long code) {
  std::string text = VORN_TEXT_4;
  return text.replace(text.find("%d"), 2, std::to_string(code));
}

// A failure writes only the error text; a success everything but it.
inline void ExpectFailureOnly(const CheckResult& r) {
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.errorWritten);
  EXPECT_TRUE(r.ValuesUntouched());
  EXPECT_TRUE(r.boundsKept);
}

inline void ExpectSuccessOnly(const CheckResult& r) {
  EXPECT_EQ(r.result, -1) << r.error;
  EXPECT_FALSE(r.errorWritten);
  EXPECT_TRUE(r.tariffWritten);
  EXPECT_TRUE(r.boundsKept);
}

}  // namespace e2e

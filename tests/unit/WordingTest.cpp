// The host's texts with values in them (host/output/Wording.h): named
// places filled, others left as they are, counts in their form.
#include "host/output/Wording.h"

#include <gtest/gtest.h>

namespace {

struct FillCase {
  const char* text;
  const char* filled;
};

TEST(Filled, ReplacesTheNamedPlacesAndLeavesTheRest) {
  const FillCase cases[] = {
      {"Try '{program} help {command}'.", "Try 'vorn help check-all'."},
      {"{program}{program}", "vornvorn"},
      // Braces that name no value, as a JSON example has them, stay.
      {"{\"ok\":true,...} or {unknown}", "{\"ok\":true,...} or {unknown}"},
      {"an open { brace and {program", "an open { brace and {program"},
      {"{}", "{}"},
      {"", ""},
  };
  for (const FillCase& c : cases) {
    EXPECT_EQ(host::Filled(c.text, {{"program", "vorn"}, {"command", "check-all"}}), c.filled)
        << c.text;
  }
}

TEST(CountText, TakesTheFormOfItsNumber) {
  const char* one = "in {count} day";
  const char* many = "in {count} days";
  EXPECT_EQ(host::CountText(1, one, many), "in 1 day");
  EXPECT_EQ(host::CountText(0, one, many), "in 0 days");
  EXPECT_EQ(host::CountText(21, one, many), "in 21 days");
  EXPECT_EQ(host::CountText(-1, one, many), "in -1 days");
}

}  // namespace

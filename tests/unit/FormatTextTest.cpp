// FormatText over the platform formatter: the conversions the module uses
// and the 1023-character cut.
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/fake/FakeText.h"
#include "text/StringHelpers.h"

namespace {

// Passes integers, C strings and Text objects to FormatText and compares the result with fixed
// strings. Str copies by length, so a wrong length shows as well as wrong bytes. The last test
// also switches how the fake's formatter uses its buffer, a setting that outlasts the call and is
// put back at the end.
std::string Str(const Text& text) { return std::string(text.CStr(), text.Length()); }

TEST(FormatTextTest, FillsInIntegersBuffersAndTexts) {
  const char buffer[] = "u";
  EXPECT_EQ(Str(FormatText("Content-Length: %d", {325})), "Content-Length: 325");
  EXPECT_EQ(Str(FormatText("Login=%s&Password=%s", {buffer, Text("p")})), "Login=u&Password=p");
  EXPECT_EQ(Str(FormatText("%d/%d", {INT32_MIN, -1})), "-2147483648/-1");
  // The %d inside the argument stays as it is: arguments are not scanned for conversions.
  EXPECT_EQ(Str(FormatText("100%% %s", {"\xC4\xE0&%d"})), "100% \xC4\xE0&%d");
  EXPECT_EQ(Str(FormatText("", {})), "");
}

TEST(FormatTextTest, EmptyTextPassesNullAddress) {
  EXPECT_EQ(Str(FormatText("[%s]", {Text()})), "[(null)]");
}

TEST(FormatTextTest, PassesSixteenArguments) {
  std::string format;
  for (int i = 0; i < 16; ++i) format += "%d,";
  Text result = FormatText(format.c_str(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  EXPECT_EQ(Str(result), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,");
}

TEST(FormatTextTest, CutsResultToFirst1023Characters) {
  const std::string longLogin(2000, 'x');
  const struct {
    const char* format;
    // In the last case "Login=" takes 6 of the 1023 characters and leaves 1017 for the login, so
    // the password part vanishes entirely.
    std::string argument;
    std::string expected;
  } cases[] = {
      {"%s", std::string(1023, 'a'), std::string(1023, 'a')},
      {"%s", std::string(1024, 'a'), std::string(1023, 'a')},
      {"Login=%s&Password=%s", longLogin, "Login=" + std::string(1017, 'x')},
  };
  for (bool fillsWholeBuffer : {false, true}) {
    fake::SetFormatterFillsWholeBuffer(fillsWholeBuffer);
    for (const auto& c : cases) {
      // The formats with a single %s leave the second argument unused.
      Text result = FormatText(c.format, {c.argument.c_str(), "p"});
      EXPECT_EQ(Str(result), c.expected) << c.format << " " << c.argument.size()
                                         << " fills whole buffer: " << fillsWholeBuffer;
    }
  }
  // EXPECT does not leave the test early, so this line is reached even after a mismatch. An ASSERT
  // in the loop could skip it and leave the setting on for later tests.
  fake::SetFormatterFillsWholeBuffer(false);
}

}  // namespace

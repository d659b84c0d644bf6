// LoadModuleString over the module's string table.
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "module/resources/resource_ids.h"
#include "module/resources/texts.h"
#include "platform/fake/FakeText.h"
#include "text/StringHelpers.h"

namespace {

// Loads entries of the string table by number and compares them with the UTF-8 texts they come
// from, with fixed sizes and with the shape that their users depend on, such as a conversion at
// the end. Every test goes through Load, which copies by length, so the sizes are bytes of code
// page 1251, one for each character.
std::string Load(int32_t number) {
  Text text = LoadModuleString(nullptr, number);
  return std::string(text.CStr(), text.Length());
}

TEST(LoadModuleStringTest, EntriesZeroToFiveHoldTheTextsInCodePage1251) {
  const struct {
    int32_t id;
    const char* utf8;
    size_t length;  // bytes in code page 1251; 0: checked below
  } cases[] = {
      {IDS_MODULE_NAME, VORN_TEXT_0, 4},
      {IDS_MODULE_DESCRIPTION, VORN_TEXT_1, 45},
      {IDS_LOGIN_HINT, VORN_TEXT_2, 0},
      {IDS_PASSWORD_HINT, VORN_TEXT_3, 143},
      {IDS_CONNECTION_FAILURE, VORN_TEXT_4, 60},
      {IDS_INVALID_ANSWER, VORN_TEXT_5, 40},
  };
  for (const auto& c : cases) {
    std::string loaded = Load(c.id);
    // Both sides could lose the same character here, so the text is also converted back and
    // compared below.
    EXPECT_EQ(loaded, fake::Cp1251FromUtf8(c.utf8)) << c.id;
    // Nothing was lost on the way to code page 1251.
    EXPECT_EQ(fake::Utf8FromCp1251(loaded), c.utf8) << c.id;
    if (c.length != 0) {
      EXPECT_EQ(loaded.size(), c.length) << c.id;
    }
  }
}

TEST(LoadModuleStringTest, NameAndInvalidAnswerAreTheExpectedBytes) {
  EXPECT_EQ(Load(IDS_MODULE_NAME), "\xC2\xCE\xD0\xCD");
  std::string invalidAnswer = Load(IDS_INVALID_ANSWER);
  ASSERT_EQ(invalidAnswer.size(), 40u);
  // The last six bytes, at 34 to 39 of the 40.
  EXPECT_EQ(invalidAnswer.substr(34), "\xD2\xCE\xD0\xCD\xC0!");
}

TEST(LoadModuleStringTest, FormatEntriesHoldOneConversionEach) {
  std::string description = Load(IDS_MODULE_DESCRIPTION);
  EXPECT_EQ(description.substr(description.size() - 3), " %s");
  std::string failure = Load(IDS_CONNECTION_FAILURE);
  EXPECT_EQ(failure.substr(failure.size() - 4), " %d.");
  // find gives the first '%', and it is the one in the closing " %d.", so there is no other.
  EXPECT_EQ(failure.find('%'), failure.size() - 3);
}

// A sentence of 100 characters, a space, four service names each wrapped in
// <b>...</b> and separated by ", ", and a closing ".".
TEST(LoadModuleStringTest, LoginHintListsFourServiceNames) {
  std::string hint = Load(IDS_LOGIN_HINT);
  ASSERT_GT(hint.size(), 101u);
  EXPECT_EQ(hint.find('<'), 101u);
  EXPECT_EQ(hint.substr(100, 4), " <b>");
  std::string names = hint.substr(101);
  ASSERT_EQ(names.back(), '.');
  // Without the full stop the last </b> ends exactly at names.size(), which is how the loop
  // recognises the end.
  names.pop_back();
  int count = 0;
  size_t at = 0;
  // At the top of each pass, at stands on the start of a name's <b>. It moves behind the </b> and
  // then over the ", ", so every pass advances or leaves the test.
  while (true) {
    ASSERT_EQ(names.compare(at, 3, "<b>"), 0) << names;
    size_t close = names.find("</b>", at);
    ASSERT_NE(close, std::string::npos);
    EXPECT_GT(close, at + 3) << "empty service name";
    // No tag may stand inside a name, so a missing </b> cannot make two names count as one.
    EXPECT_EQ(names.substr(at + 3, close - at - 3).find('<'), std::string::npos);
    ++count;
    at = close + 4;
    if (at == names.size()) break;
    ASSERT_EQ(names.compare(at, 2, ", "), 0) << names;
    at += 2;
  }
  EXPECT_EQ(count, 4);
}

TEST(LoadModuleStringTest, NumbersWithoutEntryGiveEmptyText) {
  for (int32_t id : {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1000, -1})
    EXPECT_EQ(Load(id), "") << id;
}

}  // namespace

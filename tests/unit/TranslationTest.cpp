// The translation seam (host/output/Translation.h) over the catalog of
// po/ru.po as the build compiled it: the language chosen from the
// environment as gettext chooses it, Russian's three plural forms by the
// catalog's Plural-Forms, and the decimal point. Built natively (glibc's
// gettext over build/native/locale) and for Windows (the catalogs compiled
// into vorn-translation-tests.exe, run under Wine), with the same cases.
#include "host/output/Translation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/output/Wording.h"

namespace {

// The variables that choose the language; "" unsets one.
struct Environment {
  const char* language;
  const char* all;
  const char* messages;
  const char* lang;
};

void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
  _putenv((std::string(name) + "=" + value).c_str());  // "NAME=" removes it
#else
  if (*value) setenv(name, value, 1);
  else unsetenv(name);
#endif
}

void Choose(const Environment& e) {
  SetVariable("LANGUAGE", e.language);
  SetVariable("LC_ALL", e.all);
  SetVariable("LC_MESSAGES", e.messages);
  SetVariable("LANG", e.lang);
  host::StartTranslation();
}

const Environment kRussian = {"", "ru_RU.UTF-8", "", ""};

// Each test leaves the process in the C locale, whose texts the other unit
// tests read.
class Translation : public ::testing::Test {
 protected:
  void TearDown() override { Choose({"", "C", "", ""}); }
};

constexpr char kOne[] = "money runs out in {count} day";
constexpr char kMany[] = "money runs out in {count} days";

#ifdef _WIN32
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

struct EnvironmentCase {
  Environment environment;
  bool russian;
};

TEST_F(Translation, TheLanguageIsChosenAsGettextChoosesIt) {
  const EnvironmentCase cases[] = {
      {kRussian, true},
      {{"", "", "", "ru_RU.UTF-8"}, true},
      {{"", "", "ru_RU.UTF-8", "C"}, true},
      // LC_ALL comes before LC_MESSAGES, and that before LANG.
      {{"", "C", "ru_RU.UTF-8", "ru_RU.UTF-8"}, false},
      {{"", "", "C", "ru_RU.UTF-8"}, false},
      // LANGUAGE comes first: its first language with a catalog...
      {{"en", "ru_RU.UTF-8", "", ""}, false},
      {{"en:ru", "ru_RU.UTF-8", "", ""}, true},
      {{"ru", "C.UTF-8", "", ""}, true},
      // ...but not in the C locale, whose texts are English.
      {{"ru", "C", "", ""}, false},
      {{"ru", "POSIX", "", ""}, false},
      // Nothing set: the C locale natively; on Windows the user's language
      // for the system's texts, Russian under scripts/wine-run (Wine took
      // it from LC_ALL=ru_RU.UTF-8 as it started).
      {{"", "", "", ""}, kOnWindows},
  };
  for (const EnvironmentCase& c : cases) {
    const Environment& e = c.environment;
    Choose(e);
    EXPECT_EQ(std::string(host::Translated("no command given")),
              c.russian ? "не указана команда" : "no command given")
        << "LANGUAGE=" << e.language << " LC_ALL=" << e.all << " LC_MESSAGES=" << e.messages
        << " LANG=" << e.lang;
  }
}

struct PluralCase {
  int64_t count;
  const char* russian;
  const char* english;
};

TEST_F(Translation, CountsTakeTheFormOfTheirNumber) {
  const PluralCase cases[] = {
      {0, "деньги закончатся через 0 дней", "money runs out in 0 days"},
      {1, "деньги закончатся через 1 день", "money runs out in 1 day"},
      {2, "деньги закончатся через 2 дня", "money runs out in 2 days"},
      {4, "деньги закончатся через 4 дня", "money runs out in 4 days"},
      {5, "деньги закончатся через 5 дней", "money runs out in 5 days"},
      {11, "деньги закончатся через 11 дней", "money runs out in 11 days"},
      {12, "деньги закончатся через 12 дней", "money runs out in 12 days"},
      {14, "деньги закончатся через 14 дней", "money runs out in 14 days"},
      {21, "деньги закончатся через 21 день", "money runs out in 21 days"},
      {22, "деньги закончатся через 22 дня", "money runs out in 22 days"},
      {25, "деньги закончатся через 25 дней", "money runs out in 25 days"},
      {101, "деньги закончатся через 101 день", "money runs out in 101 days"},
      {111, "деньги закончатся через 111 дней", "money runs out in 111 days"},
      {1001, "деньги закончатся через 1001 день", "money runs out in 1001 days"},
  };
  Choose(kRussian);
  for (const PluralCase& c : cases) EXPECT_EQ(host::CountText(c.count, kOne, kMany), c.russian);
  Choose({"", "C", "", ""});
  for (const PluralCase& c : cases) EXPECT_EQ(host::CountText(c.count, kOne, kMany), c.english);
}

TEST_F(Translation, NumbersForPeopleTakeTheLanguagesDecimalPoint) {
  Choose(kRussian);
  EXPECT_EQ(host::WithDecimalPoint("440.62"), "440,62");
  EXPECT_EQ(host::WithDecimalPoint("-0.5"), "-0,5");
  EXPECT_EQ(host::WithDecimalPoint("300"), "300");
  Choose({"", "C", "", ""});
  EXPECT_EQ(host::WithDecimalPoint("440.62"), "440.62");
}

TEST_F(Translation, AContextTellsTheSameWordsApart) {
  Choose(kRussian);
  // "." is a text of its own only in the context of the decimal point.
  EXPECT_STREQ(host::TranslatedIn("decimal point", "."), ",");
  EXPECT_STREQ(host::Translated("."), ".");
  EXPECT_STREQ(host::TranslatedIn("no such context", "."), ".");
  // The empty text is no message (gettext keys the catalog's header so).
  EXPECT_STREQ(host::Translated(""), "");
}

}  // namespace

// Implementation of the translation seam for Windows: the catalogs of po/
// compiled into the program (Catalogs.h), and the language chosen as
// gettext chooses it, from LANGUAGE, LC_ALL, LC_MESSAGES and LANG where
// they are set (a shell that sets them, or a test under Wine), else from
// the user's language for the system's own texts (GetUserDefaultUILanguage).
#include "host/output/Translation.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/windows/Catalogs.h"

namespace host {
namespace {

using catalogs::Catalog;
using catalogs::Message;

// The catalog of the chosen language; null: English, the texts as they are.
const Catalog* chosen = nullptr;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The ISO 639 name of the user's language for the system's texts ("ru").
std::string UserLanguage() {
  wchar_t name[16];
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  const int n = GetLocaleInfoW(locale, LOCALE_SISO639LANGNAME, name, 16);
  std::string language;
  for (int i = 0; i + 1 < n; ++i) language += static_cast<char>(name[i]);
  return language;
}

// The locale of messages: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty, else the user's language.
std::string MessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = Variable(name);
    if (!value.empty()) return value;
  }
  return UserLanguage();
}

// As glibc, which takes C.UTF-8 for a locale of its own whose messages
// follow LANGUAGE.
bool IsCLocale(const std::string& locale) { return locale == "C" || locale == "POSIX"; }

// The language of a locale or LANGUAGE entry: "ru" of "ru_RU.UTF-8".
std::string LanguageOf(const std::string& entry) {
  std::string language = entry.substr(0, entry.find_first_of("_.@-"));
  for (char& c : language) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return language;
}

// The languages to try in order: LANGUAGE's list, which glibc ignores in
// the C locale, else the locale's own.
std::vector<std::string> WantedLanguages() {
  const std::string locale = MessagesLocale();
  if (IsCLocale(locale)) return {};
  const std::string list = Variable("LANGUAGE");
  if (list.empty()) return {LanguageOf(locale)};
  std::vector<std::string> languages;
  for (size_t at = 0; at <= list.size();) {
    size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) languages.push_back(LanguageOf(list.substr(at, end - at)));
    at = end + 1;
  }
  return languages;
}

const Message* Find(const char* key) {
  if (chosen == nullptr) return nullptr;
  size_t low = 0, high = chosen->messageCount;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const int order = std::strcmp(chosen->messages[middle].key, key);
    if (order == 0) return &chosen->messages[middle];
    if (order < 0) low = middle + 1;
    else high = middle;
  }
  return nullptr;
}

// Form `index` of a message's forms (each ended by a zero byte).
const char* Form(const Message& message, unsigned long index) {
  const char* form = message.forms;
  for (unsigned long i = 0; i < index && i + 1 < message.formCount; ++i)
    form += std::strlen(form) + 1;
  return form;
}

}  // namespace

void StartTranslation() {
  chosen = nullptr;
  // As gettext takes the first language of the list that has a catalog.
  for (const std::string& language : WantedLanguages()) {
    for (size_t i = 0; i < catalogs::kCatalogCount && chosen == nullptr; ++i) {
      if (language == catalogs::kCatalogs[i].language) chosen = &catalogs::kCatalogs[i];
    }
    if (chosen != nullptr) return;
  }
}

void UseEnglish() { chosen = nullptr; }

const char* Translated(const char* text) {
  const Message* message = Find(text);
  return message != nullptr ? message->forms : text;
}

const char* TranslatedIn(const char* context, const char* text) {
  const Message* message = Find((std::string(context) + '\004' + text).c_str());
  return message != nullptr ? message->forms : text;
}

const char* TranslatedCount(const char* one, const char* many, uint64_t count) {
  const Message* message = Find(one);
  if (message == nullptr) return count == 1 ? one : many;
  return Form(*message, chosen->pluralForm(static_cast<unsigned long>(count)));
}

}  // namespace host

// Implementation of the translation seam for Linux: glibc's gettext over the
// catalog vorn.mo, found beside the program as its module is
// (host/linux/Loader.cpp): locale/ in its folder (the build folder, an
// unpacked release), else ../share/locale (an installed PREFIX), else the
// system's.
#include "host/output/Translation.h"

#include <libintl.h>
#include <sys/stat.h>

#include <clocale>

#include "host/loader/Loader.h"

namespace host {
namespace {

constexpr char kDomain[] = "vorn";

bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The folder of the catalogs, LANGUAGE/LC_MESSAGES/vorn.mo under it;
// empty: the system's.
std::string CatalogFolder() {
  const std::string folder = loader::ProgramFolder();
  if (folder.empty()) return std::string();
  for (const std::string& candidate : {folder + "locale", folder + "../share/locale"}) {
    if (IsFolder(candidate)) return candidate;
  }
  return std::string();
}

}  // namespace

void StartTranslation() {
  // Only the messages' category: numbers keep the C locale's "." wherever
  // a program reads them, and the texts are UTF-8 whatever LC_CTYPE says.
  std::setlocale(LC_MESSAGES, "");
  const std::string folder = CatalogFolder();
  if (!folder.empty()) bindtextdomain(kDomain, folder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
}

void UseEnglish() { std::setlocale(LC_MESSAGES, "C"); }

const char* Translated(const char* text) {
  // gettext gives the catalog's header for the empty text.
  return *text == '\0' ? text : dgettext(kDomain, text);
}

const char* TranslatedIn(const char* context, const char* text) {
  // A catalog keys such a text as CONTEXT, EOT, TEXT; gettext gives back
  // the key itself when it has none.
  const std::string key = std::string(context) + '\004' + text;
  const char* found = dgettext(kDomain, key.c_str());
  return found == key.c_str() ? text : found;
}

const char* TranslatedCount(const char* one, const char* many, uint64_t count) {
  return dngettext(kDomain, one, many, static_cast<unsigned long>(count));
}

}  // namespace host

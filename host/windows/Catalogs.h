// The catalogs of po/ compiled into vorn-host.exe: the build compiles each
// LANGUAGE.po with msgfmt and writes its messages and plural rule as C++
// (scripts/catalog-source.py, into the build folder's generated/Catalogs.cpp),
// since Debian has no gettext library for mingw-w64. Translation.cpp looks
// messages up in them.
#pragma once

#include <cstddef>

namespace host {
namespace catalogs {

struct Message {
  // The text as the sources have it (msgid), after CONTEXT and "\004" when
  // it has a context; the singular of a plural.
  const char* key;
  // The translation; a plural's forms one after another, each ended by a
  // zero byte.
  const char* forms;
  unsigned formCount;
};

struct Catalog {
  const char* language;     // as in po/LINGUAS: "ru"
  const Message* messages;  // sorted by key, byte by byte (strcmp)
  size_t messageCount;
  // The catalog's Plural-Forms: the form that a count takes.
  unsigned long (*pluralForm)(unsigned long n);
};

extern const Catalog kCatalogs[];
extern const size_t kCatalogCount;

}  // namespace catalogs
}  // namespace host

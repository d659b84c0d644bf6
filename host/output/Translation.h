// The translation seam: the host's texts in the user's language, from the
// catalogs of po/ (po/ru.po), through glibc's gettext and the vorn.mo that
// msgfmt made (host/linux/Translation.cpp), or through the same catalogs
// compiled into the program (host/windows/Translation.cpp). A text without
// a translation is the English one it was written as.
//
// xgettext finds the texts by these names (scripts/update-po.sh): what
// Translated, TranslatedIn and CountText (Wording.h) are given, and what
// N_ marks in tables, which are translated where they are used.
#pragma once

#include <cstdint>
#include <string>

// Marks a text that a table holds for xgettext; it stays as it is.
#define N_(text) text

namespace host {

// Chooses the language from the environment, as gettext does, once, before
// any text is shown: LANGUAGE, LC_ALL, LC_MESSAGES and LANG (Windows: or
// else the user's language for the system's own texts). English in the C
// locale and wherever no catalog has the language. The program's numeric
// locale is left as it is ("C"), so that JSON, Prometheus and SVG numbers
// never get a decimal comma.
void StartTranslation();

// Texts as they are written, in English, from here on: for a run whose
// output is for programs (--json, --prometheus, --output), whose failures
// and statuses go into that output.
void UseEnglish();

// `text` in the chosen language, or `text` itself (the empty text too).
const char* Translated(const char* text);

// `text` where `context` tells apart two meanings of the same words
// (gettext's msgctxt).
const char* TranslatedIn(const char* context, const char* text);

// The form of `one` (the English singular) or `many` that `count` takes in
// the chosen language, by the catalog's Plural-Forms.
const char* TranslatedCount(const char* one, const char* many, uint64_t count);

}  // namespace host

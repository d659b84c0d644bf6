// The text conversions between the module's code page and the UTF-8 that
// the host keeps, through UTF-16 with Windows' own calls
// (host/windows/CodePage.cpp, the system's ANSI code page) or the
// library's copies of them (host/linux/CodePage.cpp, code page 1251).
//
// Both give the same bytes for code page 1251: each of its 128 high bytes
// maps to one character, 0x98 (which Windows maps to U+0098) included.
#pragma once

#include <string>

#include "host/terminal/Secret.h"

namespace host {

// The number of the module's code page, for messages: 1251.
unsigned ModuleCodePage();

// A zero-terminated module text (null: empty) as UTF-8.
std::string ModuleToUtf8(const char* text);

// UTF-8 text in the module's code page. False when the text is not UTF-8 or
// some character has no form in that code page.
bool Utf8ToModule(const std::string& utf8, std::string* text);

// The same for a password: every copy made on the way (UTF-16 and the
// buffers that grow) is wiped.
bool Utf8ToModule(const Secret& utf8, Secret* text);

}  // namespace host

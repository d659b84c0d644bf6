// Saves an icon handle as a one-image .ico file: its 32-bit colour image
// (GetIconInfo + GetDIBits) followed by its 1-bit AND mask.
#pragma once

#include <windows.h>

#include <string>

namespace host {

struct IconSummary {
  int width = 0;
  int height = 0;
  bool alpha = false;  // some pixel has a non-zero alpha
  size_t fileBytes = 0;
};

// `path` is UTF-8. False, with *error set (UTF-8), when the icon cannot be
// read or the file cannot be written.
bool SaveIconFile(HICON icon, const std::string& path, IconSummary* summary,
                  std::string* error);

}  // namespace host

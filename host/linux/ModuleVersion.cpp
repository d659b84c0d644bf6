// Implementation of the module-version seam for Linux: a library is
// installed as libvorn.so.VERSION (libvorn.so.1.0.0.3) behind the links
// libvorn.so.1 and libvorn.so, so the version is the suffix of the name of
// the file that the loaded path leads to. A file named after its soname
// alone (libvorn.so.1) gives the soname's major version.
#include "host/loader/ModuleVersion.h"

#include <climits>
#include <cstdlib>

namespace host {
namespace {

// Numbers separated by dots, nothing else: "1", "1.0.0.3".
bool IsVersion(const std::string& text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' ? text[i - 1] == '.' : c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string ModuleFileVersion(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return kUnknownVersion;
  const std::string file = real;
  free(real);
  const std::string name = file.substr(file.find_last_of('/') + 1);
  const size_t so = name.find(".so.");
  const std::string suffix = so == std::string::npos ? std::string() : name.substr(so + 4);
  return IsVersion(suffix) ? suffix : kUnknownVersion;
}

}  // namespace host

// The module-version seam: the version of a module file, from the DLL's
// version resource (host/windows/ModuleVersion.cpp, version.dll) or from
// the real name of the shared library (host/linux/ModuleVersion.cpp).
#pragma once

#include <string>

namespace host {

// What ModuleFileVersion gives when the file does not say (JSON has it
// so; the text form translates it).
constexpr char kUnknownVersion[] = "unknown";

// The version of the module file at `path` (UTF-8): "1.0.0.3", or
// kUnknownVersion.
std::string ModuleFileVersion(const std::string& path);

}  // namespace host

// The loader seam: opens a shared library, finds its exports and closes it
// again, with LoadLibrary (host/windows/Loader.cpp) or dlopen
// (host/linux/Loader.cpp) behind it. Paths and texts are UTF-8.
//
// The hosts, the end-to-end tests and the benchmark load the module through
// it (library target vorn_loader); ModuleExports.h binds the nine exports.
#pragma once

#include <string>

namespace loader {

// An open shared library; only the functions below look inside.
struct Library;

// An export as the generic function-pointer type; callers cast it to the
// export's own type.
using Function = void (*)();

// Opens the library file at `path`; a relative path is taken from the
// current folder, never searched for. Null, with *error set, when it cannot
// be loaded.
Library* OpenLibrary(const std::string& path, std::string* error);

// Opens the module where a host finds it by default. Windows: vorn.dll in
// the folder of the running program. Linux: libvorn.so.1 in that folder when
// the file is there, otherwise libvorn.so.1 as the system's library search
// finds it. Null, with *error set, when it cannot be loaded.
Library* OpenDefaultModule(std::string* error);

// The export called `name`, or null when the library has none.
Function FindExport(Library* library, const char* name);

// The absolute path of the file that the library was loaded from.
std::string LibraryPath(Library* library);

// Closes a library from OpenLibrary; null does nothing.
void CloseLibrary(Library* library);

// The folder of the running program, with its trailing separator; empty
// when the system cannot tell. The module is looked for there first, and
// the native host's catalogs of translations too.
std::string ProgramFolder();

}  // namespace loader

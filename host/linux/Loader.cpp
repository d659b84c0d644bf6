// Implementation of the loader seam for Linux: dlopen, dlsym and dlclose.
//
// The module is libvorn.so.1 (its soname). A host finds it beside itself
// first, as the Windows host finds vorn.dll (the build folder, an unpacked
// release), then in ../lib beside its own bin folder (an installed PREFIX,
// whichever it is) or in its multiarch folder ../lib/TRIPLET (make install
// LIBDIR=lib/x86_64-linux-gnu), and otherwise where the system keeps its
// libraries (LD_LIBRARY_PATH, ld.so.cache, the default folders).
#include "host/loader/Loader.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "host/output/Translation.h"
#include "host/output/Wording.h"

namespace loader {

// The handle from dlopen is all there is to a library.
struct Library {
  void* handle;
};

namespace {

constexpr char kModuleName[] = "libvorn.so.1";

// The current folder, with its trailing slash; empty when unknown.
std::string CurrentFolder() {
  std::vector<char> buffer(PATH_MAX);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::string();
  return std::string(buffer.data()) + "/";
}

// dlerror's text, without the file name that it starts with.
std::string LoadError(const std::string& file) {
  const char* text = dlerror();
  std::string reason = text ? text : host::Translated("unknown error");
  const std::string prefix = file + ": ";
  if (reason.compare(0, prefix.size(), prefix) == 0)
    reason.erase(0, prefix.size());
  return reason;
}

// A path with a slash is opened as it is; a bare name is searched for.
Library* Open(const std::string& file, std::string* error) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *error = host::Filled(host::Translated("cannot load {file}: {reason}"),
                          {{"file", file}, {"reason", LoadError(file)}});
    return nullptr;
  }
  return new Library{handle};
}

}  // namespace

Library* OpenLibrary(const std::string& path, std::string* error) {
  return Open(path.empty() || path[0] == '/' ? path : CurrentFolder() + path,
              error);
}

Library* OpenDefaultModule(std::string* error) {
  const std::string folder = ProgramFolder();
  for (const std::string& candidate :
       {folder + kModuleName, folder + "../lib/" + kModuleName,
        folder + "../lib/" VORN_MULTIARCH "/" + kModuleName}) {
    char* real = folder.empty() ? nullptr : realpath(candidate.c_str(), nullptr);
    if (real == nullptr) continue;
    const std::string path = real;
    free(real);
    return Open(path, error);
  }
  return Open(kModuleName, error);
}

Function FindExport(Library* library, const char* name) {
  // POSIX lets dlsym's object pointer stand for a function.
  return reinterpret_cast<Function>(dlsym(library->handle, name));
}

std::string LibraryPath(Library* library) {
  link_map* map = nullptr;
  if (dlinfo(library->handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
      map->l_name == nullptr)
    return std::string();
  return map->l_name;
}

void CloseLibrary(Library* library) {
  if (library == nullptr) return;
  dlclose(library->handle);
  delete library;
}

std::string ProgramFolder() {
  std::vector<char> buffer(PATH_MAX);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return std::string();
  const std::string path(buffer.data(), static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/') + 1);
}

}  // namespace loader

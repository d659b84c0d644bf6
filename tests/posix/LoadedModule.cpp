// libvorn.so through dlopen, and the tests' own code-page conversions.
#include "tests/posix/LoadedModule.h"

#include <dlfcn.h>
#include <iconv.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace module_under_test {
namespace {

// `Function` is deduced from the field itself, so the cast follows its declared type. A name that
// dlsym does not find leaves the field null.
template <typename Function>
void Find(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
}

std::string Convert(const char* to, const char* from, const std::string& text) {
  iconv_t descriptor = iconv_open(to, from);
  // Four bytes out per byte in is more than either direction needs: a CP1251 byte takes at most
  // three in UTF-8.
  std::string out(text.size() * 4 + 4, '\0');
  char* input = const_cast<char*>(text.data());
  char* output = &out[0];
  size_t left = text.size(), room = out.size();
  const bool ok = iconv(descriptor, &input, &left, &output, &room) != size_t(-1);
  iconv_close(descriptor);
  if (!ok) return "(not convertible)";
  // iconv counts `room` down as it writes. The 14 UTF-8 bytes of "абонент" get 60 bytes of space;
  // 7 are written, 53 remain, and the text is cut to 60 - 53 = 7.
  out.resize(out.size() - room);
  return out;
}

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

}  // namespace

bool Library::Complete() const {
  return handle && GetModuleIcon && GetModuleMenu && ProcessContextMenuCommand &&
         GetModuleInfo && GetModuleHints && GetAccountState && GetAccountURLAndPostData &&
         InitModule && UnloadModule;
}

std::string LibraryPath() {
  const char* path = getenv("VORN_LIBRARY");
  return path ? path : "";
}

Library Open(const std::string& path) {
  Library library;
  // RTLD_NOW resolves the library's function references here, so a missing one fails the load
  // instead of a later call.
  library.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library.handle) return library;
  Find(library.handle, "GetModuleIcon", library.GetModuleIcon);
  Find(library.handle, "GetModuleMenu", library.GetModuleMenu);
  Find(library.handle, "ProcessContextMenuCommand", library.ProcessContextMenuCommand);
  Find(library.handle, "GetModuleInfo", library.GetModuleInfo);
  Find(library.handle, "GetModuleHints", library.GetModuleHints);
  Find(library.handle, "GetAccountState", library.GetAccountState);
  Find(library.handle, "GetAccountURLAndPostData", library.GetAccountURLAndPostData);
  Find(library.handle, "InitModule", library.InitModule);
  Find(library.handle, "UnloadModule", library.UnloadModule);
  return library;
}

void Close(Library& library) {
  if (library.handle) dlclose(library.handle);
  // The pointers lead into code that may now be unmapped, so they go with the handle; a second
  // Close then does nothing. Copies of the Library are not reset.
  library = Library();
}

const Library& Shared() {
  static const Library library = Open(LibraryPath());
  return library;
}

CheckResult Check(const Library& library, const std::string& login,
                  const std::string& password) {
  CheckResult r;
  char tariff[1024], error[1024];
  // Zeroed so that a text the call leaves alone reads back as empty.
  memset(tariff, 0, sizeof tariff);
  memset(error, 0, sizeof error);
  const double start = Now();
  // The converted strings are temporaries that live until the call has returned. `library` must be
  // Complete(), as the pointer is not tested here.
  r.result = library.GetAccountState(Cp1251FromUtf8(login).c_str(),
                                     Cp1251FromUtf8(password).c_str(), &r.money, &r.overdraft,
                                     &r.active, &r.minutes, tariff, sizeof tariff, &r.tariffDays,
                                     &r.tariffDaysLeft, error, sizeof error, 0);
  r.seconds = Now() - start;
  r.tariff = tariff;
  r.error = error;
  return r;
}

std::string Cp1251FromUtf8(const std::string& utf8) { return Convert("CP1251", "UTF-8", utf8); }
std::string Utf8FromCp1251(const std::string& cp1251) {
  return Convert("UTF-8", "CP1251", cp1251);
}

}  // namespace module_under_test

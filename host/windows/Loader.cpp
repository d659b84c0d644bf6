// Implementation of the loader seam for Windows: LoadLibraryExW,
// GetProcAddress and FreeLibrary.
#include "host/loader/Loader.h"

#include <windows.h>

#include <vector>

#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/windows/SystemError.h"
#include "host/windows/Wide.h"

namespace loader {

// The library handle is all there is to a library.
struct Library {
  HMODULE handle;
};

namespace {

std::wstring AbsolutePath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::vector<wchar_t> buffer(n + 1);
  const DWORD m = GetFullPathNameW(path.c_str(), n + 1, buffer.data(), nullptr);
  if (m == 0 || m > n) return path;
  return std::wstring(buffer.data(), m);
}

// The file of a loaded module (null: the running program); empty when
// the system cannot tell.
std::wstring ModuleFileName(HMODULE handle) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(handle, buffer.data(),
                                       static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::wstring();
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

// The folder of the running program, with its trailing backslash.
std::wstring ProgramFolderWide() {
  const std::wstring path = ModuleFileName(nullptr);
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

Library* OpenAbsolute(const std::wstring& path, std::string* error) {
  // The library's own folder first for whatever it depends on.
  const HMODULE handle =
      LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (handle == nullptr) {
    const DWORD code = GetLastError();
    *error = host::Filled(host::Translated("cannot load {file}: {reason}"),
                          {{"file", host::WideToUtf8(path)},
                           {"reason", host::SystemErrorText(code)}});
    return nullptr;
  }
  return new Library{handle};
}

}  // namespace

Library* OpenLibrary(const std::string& path, std::string* error) {
  return OpenAbsolute(AbsolutePath(host::Utf8ToWide(path)), error);
}

Library* OpenDefaultModule(std::string* error) {
  return OpenAbsolute(AbsolutePath(ProgramFolderWide() + L"vorn.dll"), error);
}

Function FindExport(Library* library, const char* name) {
  // FARPROC goes through the generic function-pointer type on its way to
  // the export's own type.
  return reinterpret_cast<Function>(GetProcAddress(library->handle, name));
}

std::string LibraryPath(Library* library) {
  return host::WideToUtf8(ModuleFileName(library->handle));
}

void CloseLibrary(Library* library) {
  if (library == nullptr) return;
  FreeLibrary(library->handle);
  delete library;
}

std::string ProgramFolder() { return host::WideToUtf8(ProgramFolderWide()); }

}  // namespace loader

/*
 * Turns a DLL path into a table of callable exports and holds the library open for the life of a
 * LoadedModule. Load makes the path absolute, opens the library, binds the exports by name and
 * then calls InitModule; the destructor runs the other way, UnloadModule before FreeLibrary.
 * Failures come back as UTF-8 text, with Windows error codes worded by SystemErrorText.
 */
#include "host/ModuleLoader.h"

#include <vector>

#include "host/Output.h"

namespace host {
namespace {

// Binds one export; GetProcAddress's FARPROC goes through the generic
// function-pointer type on its way to the export's own type.
template <typename Function>
bool Bind(HMODULE library, const char* name, Function* slot,
          std::string* error) {
  FARPROC address = GetProcAddress(library, name);
  if (address == nullptr) {
    *error = std::string("the module has no export ") + name;
    return false;
  }
  *slot = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
  return true;
}

// Asks twice: the first call gives the size needed, the second fills the buffer. When either
// fails, the path comes back as it was given.
std::wstring AbsolutePath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::vector<wchar_t> buffer(n + 1);
  const DWORD m = GetFullPathNameW(path.c_str(), n + 1, buffer.data(), nullptr);
  if (m == 0 || m > n) return path;
  return std::wstring(buffer.data(), m);
}

}  // namespace

std::wstring DefaultModulePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(),
                                       static_cast<DWORD>(buffer.size()));
    if (n == 0) return L"vorn.dll";
    // A result equal to the buffer size means the path was cut off, so the buffer doubles, 260 to
    // 520 and so on, until it fits.
    if (n < buffer.size()) {
      std::wstring path(buffer.data(), n);
      const size_t slash = path.find_last_of(L"\\/");
      path = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
      return path + L"vorn.dll";
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string SystemErrorText(DWORD code) {
  wchar_t* message = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in message, hence
  // the cast and the LocalFree. IGNORE_INSERTS is needed because no arguments are passed for
  // placeholders such as %1.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  std::wstring text = n && message ? std::wstring(message, n) : std::wstring();
  if (message) LocalFree(message);
  // The trailing full stop goes too, so that "(error 126)" can follow the sentence; a code without
  // a text gives just "(error N)".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' ||
                           text.back() == L' ' || text.back() == L'.'))
    text.pop_back();
  for (wchar_t& c : text) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  std::string out = WideToUtf8(text);
  if (!out.empty()) out += ' ';
  return out + "(error " + std::to_string(code) + ")";
}

LoadedModule::~LoadedModule() {
  if (library_ == nullptr) return;
  if (exports_.UnloadModule) exports_.UnloadModule();
  FreeLibrary(library_);
}

bool LoadedModule::Load(const std::wstring& path, std::string* error) {
  // LOAD_WITH_ALTERED_SEARCH_PATH is only defined for an absolute path.
  path_ = AbsolutePath(path);
  // The DLL's own folder first for whatever it depends on.
  library_ = LoadLibraryExW(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library_ == nullptr) {
    // Read at once, since later calls can overwrite the thread's last error.
    const DWORD code = GetLastError();
    *error = "cannot load " + WideToUtf8(path_) + ": " + SystemErrorText(code);
    return false;
  }
  VornExports bound;
  if (!Bind(library_, "GetModuleIcon", &bound.GetModuleIcon, error) ||
      !Bind(library_, "GetModuleMenu", &bound.GetModuleMenu, error) ||
      !Bind(library_, "ProcessContextMenuCommand",
            &bound.ProcessContextMenuCommand, error) ||
      !Bind(library_, "GetModuleInfo", &bound.GetModuleInfo, error) ||
      !Bind(library_, "GetModuleHints", &bound.GetModuleHints, error) ||
      !Bind(library_, "GetAccountState", &bound.GetAccountState, error) ||
      !Bind(library_, "GetAccountURLAndPostData",
            &bound.GetAccountURLAndPostData, error) ||
      !Bind(library_, "InitModule", &bound.InitModule, error) ||
      !Bind(library_, "UnloadModule", &bound.UnloadModule, error)) {
    *error += " (" + WideToUtf8(path_) + ")";
    FreeLibrary(library_);
    // Null keeps the destructor from freeing the library again and from calling UnloadModule
    // without an InitModule.
    library_ = nullptr;
    return false;
  }
  exports_ = bound;
  // A host announces itself once after loading; the result is always 0.
  exports_.InitModule(0);
  return true;
}

}  // namespace host

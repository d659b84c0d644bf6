// Loads vorn.dll and binds its nine exports by name.
//
// The function-pointer types come from the prototypes of the public header
// (decltype), so they carry its stdcall convention and argument lists.
#pragma once

#include <windows.h>

#include <string>

#include "module/vorn_module.h"

namespace host {

struct VornExports {
  decltype(&::GetModuleIcon) GetModuleIcon = nullptr;
  decltype(&::GetModuleMenu) GetModuleMenu = nullptr;
  decltype(&::ProcessContextMenuCommand) ProcessContextMenuCommand = nullptr;
  decltype(&::GetModuleInfo) GetModuleInfo = nullptr;
  decltype(&::GetModuleHints) GetModuleHints = nullptr;
  decltype(&::GetAccountState) GetAccountState = nullptr;
  decltype(&::GetAccountURLAndPostData) GetAccountURLAndPostData = nullptr;
  decltype(&::InitModule) InitModule = nullptr;
  decltype(&::UnloadModule) UnloadModule = nullptr;
};

class LoadedModule {
 public:
  LoadedModule() = default;
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  // Calls UnloadModule and frees the library.
  ~LoadedModule();

  // Loads the library at `path` (made absolute first), binds all nine
  // exports and calls InitModule. False, with *error set (UTF-8), when the
  // library cannot be loaded or an export is missing.
  bool Load(const std::wstring& path, std::string* error);

  const VornExports& Exports() const { return exports_; }
  const std::wstring& Path() const { return path_; }

 private:
  HMODULE library_ = nullptr;
  std::wstring path_;
  VornExports exports_;
};

// vorn.dll in the folder of the running executable.
std::wstring DefaultModulePath();

// The platform's text for a last-error code, as UTF-8, without line breaks.
std::string SystemErrorText(DWORD code);

}  // namespace host

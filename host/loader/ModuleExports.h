// The module's nine exports, bound by name through the loader seam. The
// pointer types come from the prototypes of module/vorn_module.h
// (decltype), so they carry its calling convention and argument lists.
#pragma once

#include <string>

#include "host/loader/Loader.h"
#include "module/vorn_module.h"

namespace loader {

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

// Binds all nine exports of `library`. False, with *error naming the first
// missing export, when one is absent; *exports is then left unchanged.
bool BindExports(Library* library, VornExports* exports, std::string* error);

// A module library, open with its nine exports bound, closed on
// destruction. Opening calls none of the exports.
class Module {
 public:
  Module() = default;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  ~Module();

  // Opens the library at `path` (see OpenLibrary), or the default module
  // (OpenDefaultModule), and binds the exports. False, with *error set, when
  // it cannot be loaded or lacks an export.
  bool Open(const std::string& path, std::string* error);
  bool OpenDefault(std::string* error);

  const VornExports& Exports() const { return exports_; }
  // The file it was loaded from; empty before a successful Open.
  const std::string& Path() const { return path_; }

 private:
  bool Bound(Library* library, std::string* error);

  Library* library_ = nullptr;
  std::string path_;
  VornExports exports_;
};

}  // namespace loader

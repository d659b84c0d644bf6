// libvorn.so loaded as a host loads it (dlopen of the path in
// $VORN_LIBRARY), and one balance check with every output pre-filled.
#pragma once

#include <stdint.h>

#include <string>

#include "module/vorn_module.h"

namespace module_under_test {

// The nine exports of one dlopen of the library.
struct Library {
  void* handle = nullptr;
  decltype(&::GetModuleIcon) GetModuleIcon = nullptr;
  decltype(&::GetModuleMenu) GetModuleMenu = nullptr;
  decltype(&::ProcessContextMenuCommand) ProcessContextMenuCommand = nullptr;
  decltype(&::GetModuleInfo) GetModuleInfo = nullptr;
  decltype(&::GetModuleHints) GetModuleHints = nullptr;
  decltype(&::GetAccountState) GetAccountState = nullptr;
  decltype(&::GetAccountURLAndPostData) GetAccountURLAndPostData = nullptr;
  decltype(&::InitModule) InitModule = nullptr;
  decltype(&::UnloadModule) UnloadModule = nullptr;

  bool Complete() const;
};

// The path of the library under test.
std::string LibraryPath();
// dlopen and dlsym of the nine exports; `handle` is null on failure.
Library Open(const std::string& path);
void Close(Library& library);
// The library opened once for the whole process (never closed, so that
// the sanitizers see its libraries' state to the end).
const Library& Shared();

// The outcome of one GetAccountState call; texts are CP1251 as written.
struct CheckResult {
  int32_t result = 12345;
  double money = -777.25, overdraft = -777.25, active = -777.25, minutes = -777.25;
  int32_t tariffDays = -777, tariffDaysLeft = -777;
  std::string tariff, error;
  double seconds = 0;
};

// login and password in UTF-8, passed in CP1251.
CheckResult Check(const Library& library, const std::string& login,
                  const std::string& password);

// Conversions of the tests' own, through iconv.
std::string Cp1251FromUtf8(const std::string& utf8);
std::string Utf8FromCp1251(const std::string& cp1251);

}  // namespace module_under_test

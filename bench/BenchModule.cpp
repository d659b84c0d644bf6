#include "bench/BenchModule.h"

#include "bench/Timing.h"

namespace bench {
namespace {

std::string ModuleFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

template <typename T>
T Export(HMODULE dll, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

// The time a host waits from LoadLibrary to the module's first answer.
Module Load() {
  Module m;
  const std::string path = ModuleFolder() + "vorn.dll";
  const double start = Now();
  HMODULE dll = LoadLibraryA(path.c_str());
  if (!dll) return m;
  m.handle = dll;
  m.GetModuleInfo = Export<decltype(m.GetModuleInfo)>(dll, "GetModuleInfo");
  m.GetAccountState = Export<decltype(m.GetAccountState)>(dll, "GetAccountState");
  char name[256], guid[64], description[1024];
  if (m.GetModuleInfo &&
      m.GetModuleInfo(name, sizeof name, guid, sizeof guid, description, sizeof description))
    m.loadSeconds = Now() - start;
  return m;
}

std::string Utf8FromAnsi(const char* ansi) {
  wchar_t wide[1024];
  const int count = MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, 1024);
  char utf8[4096];
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, count, utf8, sizeof utf8, nullptr,
                                       nullptr);
  return size > 0 ? std::string(utf8) : std::string();
}

}  // namespace

const Module& LoadedModule() {
  static const Module module = Load();
  return module;
}

CheckOutcome RunCheck(const load::Expected& account) {
  CheckOutcome outcome;
  const Module& m = LoadedModule();
  if (!m.GetAccountState) {
    outcome.detail = "vorn.dll or GetAccountState not found";
    return outcome;
  }
  double money = 0, overdraft = 0, active = 0, minutes = 0;
  int32_t days = 0, daysLeft = 0;
  char tariff[1024] = "", error[1024] = "";
  const double start = Now();
  const int32_t result = m.GetAccountState(
      account.login.c_str(), account.password.c_str(), &money, &overdraft, &active, &minutes,
      tariff, sizeof tariff, &days, &daysLeft, error, sizeof error, 0);
  outcome.seconds = Now() - start;
  outcome.ok = result == VORN_TRUE && money == account.money &&
               overdraft == account.overdraft && days == account.days &&
               daysLeft == account.daysLeft && Utf8FromAnsi(tariff) == account.tariff;
  if (!outcome.ok)
    outcome.detail = account.login + ": result " + std::to_string(result) + ", money " +
                     std::to_string(money) + ", error " + Utf8FromAnsi(error);
  return outcome;
}

}  // namespace bench

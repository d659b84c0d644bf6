#include "tests/e2e/Module.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "module/resources/texts.h"

namespace module_under_test {
namespace {

std::string Convert(const std::string& text, UINT from, UINT to) {
  if (text.empty()) return text;
  const int wide = MultiByteToWideChar(from, 0, text.data(), (int)text.size(), nullptr, 0);
  std::wstring w(wide, L'\0');
  MultiByteToWideChar(from, 0, text.data(), (int)text.size(), &w[0], wide);
  const int size = WideCharToMultiByte(to, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(to, 0, w.data(), wide, &out[0], size, nullptr, nullptr);
  return out;
}

// Reads what the module wrote into a sentinel-filled buffer of `size`
// bytes whose capacity was `capacity`; false when it wrote past its zero.
bool ReadBuffer(const std::vector<char>& buffer, uint32_t capacity, std::string& text,
                bool& written) {
  const size_t limit = capacity ? capacity : VORN_MIN_BUFFER;
  size_t zero = 0;
  while (zero < buffer.size() && buffer[zero] != '\0') ++zero;
  written = zero < buffer.size() || buffer[0] != Sentinel;
  if (!written) return true;
  if (zero >= limit) return false;
  for (size_t i = zero + 1; i < buffer.size(); ++i)
    if (buffer[i] != Sentinel) return false;
  text = Utf8FromAnsi(std::string(buffer.data(), zero));
  return true;
}

std::string ModulePath() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path);
  return dir.substr(0, dir.find_last_of("\\/") + 1) + "vorn.dll";
}

Exports ExportsOf(HMODULE dll) {
  Exports e;
  if (dll) {
    e.GetAccountState = reinterpret_cast<decltype(e.GetAccountState)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "GetAccountState")));
    e.GetModuleInfo = reinterpret_cast<decltype(e.GetModuleInfo)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "GetModuleInfo")));
  }
  return e;
}

}  // namespace

std::string AnsiFromUtf8(const std::string& utf8) { return Convert(utf8, CP_UTF8, CP_ACP); }
std::string Utf8FromAnsi(const std::string& ansi) { return Convert(ansi, CP_ACP, CP_UTF8); }

std::string ConnectionFailurePrefix() {
  const std::string text = VORN_TEXT_4;
  return text.substr(0, text.find("%d"));
}

// Loaded once and never freed, as most hosts keep a module.
const Exports& Module() {
  static Exports exports = ExportsOf(LoadLibraryA(ModulePath().c_str()));
  return exports;
}

FreshModule::FreshModule() : library_(LoadLibraryA(ModulePath().c_str())) {
  exports_ = ExportsOf(static_cast<HMODULE>(library_));
}

FreshModule::~FreshModule() {
  if (library_) FreeLibrary(static_cast<HMODULE>(library_));
}

CheckResult Check(const std::string& login, const std::string& password,
                  uint32_t tariffCapacity, uint32_t errorCapacity) {
  return CheckWith(Module(), login, password, tariffCapacity, errorCapacity);
}

CheckResult CheckWith(const Exports& m, const std::string& login, const std::string& password,
                      uint32_t tariffCapacity, uint32_t errorCapacity) {
  CheckResult r;
  if (!m.GetAccountState) {
    ADD_FAILURE() << "vorn.dll or GetAccountState not found";
    return r;
  }
  // Buffers larger than their capacity, so writes beyond it are seen.
  std::vector<char> tariff((tariffCapacity ? tariffCapacity : VORN_MIN_BUFFER) + 64, Sentinel);
  std::vector<char> error((errorCapacity ? errorCapacity : VORN_MIN_BUFFER) + 64, Sentinel);
  const std::string ansiLogin = AnsiFromUtf8(login), ansiPassword = AnsiFromUtf8(password);
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  r.result = m.GetAccountState(ansiLogin.c_str(), ansiPassword.c_str(), &r.money, &r.overdraft,
                               &r.active, &r.minutes, tariff.data(), tariffCapacity,
                               &r.tariffDays, &r.tariffDaysLeft, error.data(), errorCapacity, 0);
  QueryPerformanceCounter(&end);
  r.seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  r.boundsKept = ReadBuffer(tariff, tariffCapacity, r.tariff, r.tariffWritten) &&
                 ReadBuffer(error, errorCapacity, r.error, r.errorWritten);
  return r;
}

}  // namespace module_under_test

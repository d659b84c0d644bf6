// The module through vorn_loader, and one check with sentinel-filled
// buffers, timed with the portable steady clock.
#include "tests/e2e/Module.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <vector>

#include "host/loader/CodePage.h"
#include "module/resources/texts.h"

namespace module_under_test {
namespace {

// Opens the module at $VORN_MODULE, or the default one; false, with the
// loader's reason, when it cannot.
bool Open(loader::Module& module, std::string* error) {
  const char* path = getenv("VORN_MODULE");
  return path && *path ? module.Open(path, error) : module.OpenDefault(error);
}

// Reads what the module wrote into a sentinel-filled buffer of `size`
// bytes whose capacity was `capacity`; false when it wrote past its zero.
bool ReadBuffer(const std::vector<char>& buffer, uint32_t capacity, std::string& bytes,
                std::string& text, bool& written) {
  const size_t limit = capacity ? capacity : VORN_MIN_BUFFER;
  size_t zero = 0;
  while (zero < buffer.size() && buffer[zero] != '\0') ++zero;
  written = zero < buffer.size() || buffer[0] != Sentinel;
  if (!written) return true;
  if (zero >= limit) return false;
  for (size_t i = zero + 1; i < buffer.size(); ++i)
    if (buffer[i] != Sentinel) return false;
  bytes = buffer.data();
  text = host::ModuleToUtf8(bytes.c_str());
  return true;
}

}  // namespace

std::string ModuleText(const std::string& utf8) {
  std::string text;
  if (!host::Utf8ToModule(utf8, &text))
    ADD_FAILURE() << "not in the module's code page: " << utf8;
  return text;
}

std::string ConnectionFailurePrefix() {
  const std::string text = VORN_TEXT_4;
  return text.substr(0, text.find("%d"));
}

const Exports& Module() {
  static const Exports* exports = [] {
    loader::Module* module = new loader::Module;  // kept for the whole process
    std::string error;
    if (!Open(*module, &error)) ADD_FAILURE() << error;
    return &module->Exports();
  }();
  return *exports;
}

FreshModule::FreshModule() {
  std::string error;
  loaded_ = Open(module_, &error);
}

CheckResult Check(const std::string& login, const std::string& password,
                  uint32_t tariffCapacity, uint32_t errorCapacity) {
  return CheckWith(Module(), login, password, tariffCapacity, errorCapacity);
}

CheckResult CheckWith(const Exports& m, const std::string& login, const std::string& password,
                      uint32_t tariffCapacity, uint32_t errorCapacity) {
  CheckResult r;
  if (!m.GetAccountState) {
    ADD_FAILURE() << "the module or its GetAccountState is not loaded";
    return r;
  }
  // Buffers larger than their capacity, so writes beyond it are seen.
  std::vector<char> tariff((tariffCapacity ? tariffCapacity : VORN_MIN_BUFFER) + 64, Sentinel);
  std::vector<char> error((errorCapacity ? errorCapacity : VORN_MIN_BUFFER) + 64, Sentinel);
  const std::string moduleLogin = ModuleText(login), modulePassword = ModuleText(password);
  const auto start = std::chrono::steady_clock::now();
  r.result = m.GetAccountState(moduleLogin.c_str(), modulePassword.c_str(), &r.money,
                               &r.overdraft, &r.active, &r.minutes, tariff.data(),
                               tariffCapacity, &r.tariffDays, &r.tariffDaysLeft, error.data(),
                               errorCapacity, 0);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string tariffBytes;
  r.boundsKept = ReadBuffer(tariff, tariffCapacity, tariffBytes, r.tariff, r.tariffWritten) &&
                 ReadBuffer(error, errorCapacity, r.errorBytes, r.error, r.errorWritten);
  return r;
}

}  // namespace module_under_test

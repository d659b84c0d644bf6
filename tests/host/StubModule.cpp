// A stand-in for the module with the nine exports of module/vorn_module.h
// and fixed answers, which the host tests load with --module. Its texts hold
// what a host must pass through unchanged: every byte from 0x01 to 0xFF of
// code page 1251, JSON's special characters, and the login and password
// bytes that the host handed over.
#include "module/vorn_module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#define STUB_EXPORT extern "C" __declspec(dllexport)
#else
#include <unistd.h>
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Copies `text` into a host buffer as the module does: cut to capacity - 1
// bytes (VORN_MIN_BUFFER - 1 for capacity 0), then one zero.
void CopyOut(char* buffer, uint32_t capacity, const char* text) {
  const size_t limit = (capacity ? capacity : VORN_MIN_BUFFER) - 1;
  size_t n = std::strlen(text);
  if (n > limit) n = limit;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// Every byte from 0x01 to 0xFF, in order.
const char* AllBytes() {
  static char bytes[256];
  for (int i = 1; i < 256; ++i) bytes[i - 1] = static_cast<char>(i);
  bytes[255] = '\0';
  return bytes;
}

bool Exists(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

// Holds the check, for at most 60 s, until the file that VORN_STUB_RELEASE
// names exists, once it has made the file that VORN_STUB_WAITING names: the
// tests look at the host while it is in the middle of its checks.
void Wait() {
  const char* waiting = std::getenv("VORN_STUB_WAITING");
  const char* release = std::getenv("VORN_STUB_RELEASE");
  if (waiting == nullptr || release == nullptr) return;
  if (FILE* file = std::fopen(waiting, "wb")) std::fclose(file);
  for (int i = 0; i < 1200 && !Exists(release); ++i) {
#if defined(_WIN32)
    Sleep(50);
#else
    usleep(50000);
#endif
  }
}

}  // namespace

STUB_EXPORT void* VORN_CALL GetModuleIcon(void) { return nullptr; }

STUB_EXPORT void* VORN_CALL GetModuleMenu(void) { return nullptr; }

STUB_EXPORT int32_t VORN_CALL ProcessContextMenuCommand(uint32_t, uint32_t,
                                                        uint32_t, uint32_t) {
  return 0;
}

STUB_EXPORT int32_t VORN_CALL GetModuleInfo(char* name, uint32_t nameCapacity,
                                            char* guid, uint32_t guidCapacity,
                                            char* description,
                                            uint32_t descriptionCapacity) {
  CopyOut(name, nameCapacity, "Stub");
  CopyOut(guid, guidCapacity, "{00000000-0000-0000-0000-000000000001}");
  CopyOut(description, descriptionCapacity, AllBytes());
  return VORN_TRUE;
}

STUB_EXPORT int32_t VORN_CALL GetModuleHints(char* login, uint32_t loginCapacity,
                                             char* password,
                                             uint32_t passwordCapacity,
                                             char* recovery,
                                             uint32_t recoveryCapacity) {
  CopyOut(login, loginCapacity, "<b>quote \" backslash \\ tab \t</b>");
  CopyOut(password, passwordCapacity, "\xCF\xE0\xF0\xEE\xEB\xFC");  // Пароль
  CopyOut(recovery, recoveryCapacity, "https://stub.example/?a=1&b=2");
  return VORN_TRUE;
}

// Succeeds unless the password is empty, or begins with "echo": then it
// fails with an error text that quotes the password, as a careless server
// might. The tariff shows what arrived: the login's bytes, then the
// password's bytes in hexadecimal. A login that begins with "wait" waits
// first (Wait).
STUB_EXPORT int32_t VORN_CALL GetAccountState(
    const char* login, const char* password, double* money, double* overdraft,
    double* active, double* minutes, char* tariff, uint32_t tariffCapacity,
    int32_t* tariffDays, int32_t* tariffDaysLeft, char* errorText,
    uint32_t errorTextCapacity, uint32_t) {
  if (std::strncmp(login, "wait", 4) == 0) Wait();
  if (password[0] == '\0') {
    CopyOut(errorText, errorTextCapacity,
            "\xCF\xF3\xF1\xF2\xEE\xE9 \"\xEF\xE0\xF0\xEE\xEB\xFC\"");  // Пустой "пароль"
    return VORN_FALSE;
  }
  if (std::strncmp(password, "echo", 4) == 0) {
    char quoted[1024];
    std::snprintf(quoted, sizeof quoted, "Stub: %s rejected, %s", password, password);
    CopyOut(errorText, errorTextCapacity, quoted);
    return VORN_FALSE;
  }
  char shown[1024];
  size_t n = static_cast<size_t>(
      std::snprintf(shown, sizeof shown, "%s /", login));
  for (const char* p = password; *p && n + 4 < sizeof shown; ++p)
    n += static_cast<size_t>(std::snprintf(shown + n, sizeof shown - n, " %02X",
                                           static_cast<unsigned char>(*p)));
  *money = 152.4;
  *overdraft = 300;
  *active = -0.5;
  *minutes = 1e21;
  CopyOut(tariff, tariffCapacity, shown);
  *tariffDays = 30;
  *tariffDaysLeft = -1;
  return VORN_TRUE;
}

STUB_EXPORT int32_t VORN_CALL GetAccountURLAndPostData(
    const char* login, const char* password, char* url, uint32_t urlCapacity,
    char* postData, uint32_t postDataCapacity) {
  char form[1024];
  std::snprintf(form, sizeof form, "Login=%s&Password=%s", login, password);
  CopyOut(url, urlCapacity, "https://stub.example/signin");
  CopyOut(postData, postDataCapacity, form);
  return VORN_TRUE;
}

STUB_EXPORT int32_t VORN_CALL InitModule(uint32_t) { return 0; }

STUB_EXPORT int32_t VORN_CALL UnloadModule(void) { return 0; }

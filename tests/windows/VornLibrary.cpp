// Loading vorn.dll from the program's folder and finding its exports.
#include "VornLibrary.h"

#include <string>

namespace {

// The folder of the running program, with its trailing backslash.
std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

template <class Fn>
Fn Typed(void* address) {
  return reinterpret_cast<Fn>(address);
}

struct Loaded {
  HMODULE module;
  DWORD error;  // why loading failed
};

const Loaded& Load() {
  // The full path keeps the loader from picking up another vorn.dll.
  static const Loaded loaded = [] {
    HMODULE module = LoadLibraryA((ProgramFolder() + "vorn.dll").c_str());
    return Loaded{module, module ? 0 : GetLastError()};
  }();
  return loaded;
}

}  // namespace

HMODULE VornModule() { return Load().module; }

const BYTE* VornImageDirectory(int entry) {
  auto base = reinterpret_cast<const BYTE*>(VornModule());
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[entry];
  return directory.VirtualAddress ? base + directory.VirtualAddress : nullptr;
}

// GetProcAddress hands out FARPROC; the generic function pointer type
// in between keeps the compiler's cast warnings quiet.
void* VornExportAddress(const char* name) {
  if (VornModule() == nullptr) return nullptr;
  return reinterpret_cast<void*>(
      reinterpret_cast<void (*)()>(GetProcAddress(VornModule(), name)));
}

void* VornExportAddress(WORD ordinal) {
  return VornExportAddress(reinterpret_cast<const char*>(MAKEINTRESOURCEA(ordinal)));
}

bool VornExports::Complete() const {
  return GetModuleIcon && GetModuleMenu && ProcessContextMenuCommand &&
         GetModuleInfo && GetModuleHints && GetAccountState &&
         GetAccountURLAndPostData && InitModule && UnloadModule;
}

const VornExports& Vorn() {
#define VORN_LOOKUP(name) Typed<decltype(&::name)>(VornExportAddress(#name))
  static const VornExports exports = {
      VORN_LOOKUP(GetModuleIcon),
      VORN_LOOKUP(GetModuleMenu),
      VORN_LOOKUP(ProcessContextMenuCommand),
      VORN_LOOKUP(GetModuleInfo),
      VORN_LOOKUP(GetModuleHints),
      VORN_LOOKUP(GetAccountState),
      VORN_LOOKUP(GetAccountURLAndPostData),
      VORN_LOOKUP(InitModule),
      VORN_LOOKUP(UnloadModule),
  };
#undef VORN_LOOKUP
  return exports;
}

void VornTest::SetUp() {
  ASSERT_NE(VornModule(), nullptr)
      << "vorn.dll did not load from the test program's folder (error "
      << Load().error << ")";
  ASSERT_TRUE(Vorn().Complete()) << "vorn.dll lacks some of its nine exports";
}

void VornTextTest::SetUp() {
  VornTest::SetUp();
  ASSERT_EQ(GetACP(), 1251u) << "the ANSI code page must be 1251 (LC_ALL=ru_RU.UTF-8)";
}

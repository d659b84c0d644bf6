// What the module imports: nothing that takes a thread-local storage slot
// (a host that loads and frees it again and again would run out of them),
// nothing that ends the host's process but for msvcrt's _exit (the stack
// protector's runtime, the static libssp, ends the process with it, and
// only when a function finds its stack overwritten), and nothing that
// kills a thread: a check given up on at its time limit is left to end on
// its pool thread (TrySubmitThreadpoolCallback,
// FreeLibraryWhenCallbackReturns), since a thread killed inside WinINet
// would leave its locks held and its memory lost.
#include <string.h>

#include <string>
#include <vector>

#include "VornLibrary.h"

namespace {

// Every function the loaded image imports by name, as "dll!function".
std::vector<std::string> ImportedNames() {
  std::vector<std::string> names;
  auto base = reinterpret_cast<const BYTE*>(VornModule());
  const BYTE* directory = VornImageDirectory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (!directory) return names;
  for (auto dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(directory); dll->Name != 0;
       ++dll) {
    const std::string dllName = reinterpret_cast<const char*>(base + dll->Name);
    const DWORD lookup = dll->OriginalFirstThunk ? dll->OriginalFirstThunk : dll->FirstThunk;
    for (auto thunk = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + lookup);
         thunk->u1.AddressOfData != 0; ++thunk) {
      if (IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal)) continue;
      auto byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData);
      names.push_back(dllName + "!" + reinterpret_cast<const char*>(byName->Name));
    }
  }
  return names;
}

bool EndsWith(const std::string& text, const char* tail) {
  const size_t length = strlen(tail);
  return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

class ImportTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(VornModule(), nullptr) << "vorn.dll did not load"; }
};

TEST_F(ImportTable, TakesNoThreadLocalStorageSlotAndEndsNoProcessOrThread) {
  const std::vector<std::string> names = ImportedNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    for (const char* forbidden : {"!TlsAlloc", "!TlsFree", "!FlsAlloc", "!ExitProcess",
                                  "!TerminateProcess", "!exit", "!_cexit",
                                  "!TerminateThread", "!ExitThread"})
      EXPECT_FALSE(EndsWith(name, forbidden)) << name;
    if (EndsWith(name, "!_exit")) {
      EXPECT_EQ(name, "msvcrt.dll!_exit");
    }
  }
}

}  // namespace

// The nine exports, under their undecorated names and ordinals 1 to 9.
#include <set>
#include <string>

#include "VornLibrary.h"

namespace {

struct NamedExport {
  const char* name;
  WORD ordinal;
};

constexpr NamedExport kExports[] = {
    {"GetModuleIcon", 1},   {"GetModuleMenu", 2},
    {"ProcessContextMenuCommand", 3}, {"GetModuleInfo", 4},
    {"GetModuleHints", 5},  {"GetAccountState", 6},
    {"GetAccountURLAndPostData", 7},  {"InitModule", 8},
    {"UnloadModule", 9},
};

// The export directory of the loaded image, as the linker wrote it.
const IMAGE_EXPORT_DIRECTORY* ExportDirectory() {
  return reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
      VornImageDirectory(IMAGE_DIRECTORY_ENTRY_EXPORT));
}

class ExportTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(VornModule(), nullptr) << "vorn.dll did not load"; }
};

TEST_F(ExportTable, EachExportHasTheSameAddressByNameAndByOrdinal) {
  for (const NamedExport& e : kExports) {
    void* byName = VornExportAddress(e.name);
    EXPECT_NE(byName, nullptr) << e.name << " not found by name";
    EXPECT_EQ(byName, VornExportAddress(e.ordinal))
        << e.name << " differs from ordinal " << e.ordinal;
  }
}

TEST_F(ExportTable, HoldsExactlyTheNineNamesWithTheirOrdinals) {
  const IMAGE_EXPORT_DIRECTORY* dir = ExportDirectory();
  ASSERT_NE(dir, nullptr) << "no export directory";
  EXPECT_EQ(dir->Base, 1u);
  EXPECT_EQ(dir->NumberOfFunctions, 9u);
  ASSERT_EQ(dir->NumberOfNames, 9u);

  auto base = reinterpret_cast<const BYTE*>(VornModule());
  auto names = reinterpret_cast<const DWORD*>(base + dir->AddressOfNames);
  auto ordinals = reinterpret_cast<const WORD*>(base + dir->AddressOfNameOrdinals);
  std::set<std::string> seen;
  for (DWORD i = 0; i < dir->NumberOfNames; ++i) {
    std::string name = reinterpret_cast<const char*>(base + names[i]);
    WORD ordinal = static_cast<WORD>(dir->Base + ordinals[i]);
    bool known = false;
    for (const NamedExport& e : kExports) {
      if (name == e.name) {
        known = true;
        EXPECT_EQ(ordinal, e.ordinal) << name;
      }
    }
    EXPECT_TRUE(known) << "unexpected export name \"" << name << "\"";
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 9u) << "an export name occurs twice";
}

}  // namespace

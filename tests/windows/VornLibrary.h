// vorn.dll as a host sees it: loaded from the test program's own folder
// and looked up export by export.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "module/vorn_module.h"

// The loaded module, or null when vorn.dll is missing from the folder of
// the running program. Loaded once and kept for the whole run.
HMODULE VornModule();

// Where a data directory of the loaded image (IMAGE_DIRECTORY_ENTRY_...)
// starts, as the linker wrote it; null when the image has none.
const BYTE* VornImageDirectory(int entry);

// The export's address, by name or by ordinal; null when there is none.
void* VornExportAddress(const char* name);
void* VornExportAddress(WORD ordinal);

// Pointers to the nine exports, typed as the public header declares them.
struct VornExports {
  decltype(&::GetModuleIcon) GetModuleIcon;
  decltype(&::GetModuleMenu) GetModuleMenu;
  decltype(&::ProcessContextMenuCommand) ProcessContextMenuCommand;
  decltype(&::GetModuleInfo) GetModuleInfo;
  decltype(&::GetModuleHints) GetModuleHints;
  decltype(&::GetAccountState) GetAccountState;
  decltype(&::GetAccountURLAndPostData) GetAccountURLAndPostData;
  decltype(&::InitModule) InitModule;
  decltype(&::UnloadModule) UnloadModule;

  bool Complete() const;
};

// Looked up by name once; a missing export stays null.
const VornExports& Vorn();

// Fixture of the tests that call the exports: stops the test when the
// module or one of its exports is missing, rather than calling null.
class VornTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

// Fixture of the tests that compare the module's Russian texts: these come
// out in the system's ANSI code page, which must then be 1251.
class VornTextTest : public VornTest {
 protected:
  void SetUp() override;
};

// The Windows build, vorn.dll: run here under Wine, so what it is held to
// is what Wine's WinINet does (DEVELOPERS.md, "Wine's WinINet").
#include "tests/e2e/Build.h"

namespace e2e {

const Build kBuild = Build::Windows;
const char* BuildName() { return "windows"; }

}  // namespace e2e

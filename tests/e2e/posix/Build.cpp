// The Linux build, libvorn.so.1 over libcurl, run natively.
#include "tests/e2e/Build.h"

namespace e2e {

const Build kBuild = Build::Native;
const char* BuildName() { return "native"; }

}  // namespace e2e

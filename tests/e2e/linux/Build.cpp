// The Linux build, libvorn.so.1 over libcurl, run natively.
#include "tests/e2e/Build.h"

namespace e2e {

const Build kBuild = Build::Linux;
const char* BuildName() { return "linux"; }

}  // namespace e2e

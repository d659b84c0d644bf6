// Which build of the module this test program runs: the DLL under Wine's
// WinINet (windows/Build.cpp) or libvorn.so natively (linux/Build.cpp).
// The tables state their expectations per build where the two rightly
// differ, and pick them with ForBuild.
#pragma once

namespace e2e {

enum class Build { Windows, Linux };

extern const Build kBuild;

// The build's name as the tests print it: "windows" or "linux".
const char* BuildName();

// What is expected of the running build.
template <typename T>
const T& ForBuild(const T& onWindows, const T& onLinux) {
  return kBuild == Build::Windows ? onWindows : onLinux;
}

}  // namespace e2e

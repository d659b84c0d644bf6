// Which build of the module this test program runs: the DLL under Wine's
// WinINet (windows/Build.cpp) or libvorn.so natively (posix/Build.cpp).
// The tables state their expectations per build where the two rightly
// differ, and pick them with ForBuild.
#pragma once

namespace e2e {

enum class Build { Wine, Native };

extern const Build kBuild;

// The build's name as the tests print it: "wine" or "native".
const char* BuildName();

// What is expected of the running build.
template <typename T>
const T& ForBuild(const T& wine, const T& native) {
  return kBuild == Build::Wine ? wine : native;
}

}  // namespace e2e

// Implementation of the module-version seam for Windows: the file version
// of the DLL's version resource (VS_FIXEDFILEINFO), read with version.dll.
#include "host/loader/ModuleVersion.h"

#include <windows.h>

#include <vector>

#include "host/windows/Wide.h"

namespace host {

std::string ModuleFileVersion(const std::string& path) {
  const std::wstring file = Utf8ToWide(path);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return kUnknownVersion;
  std::vector<char> data(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info),
                      &length) ||
      info == nullptr || length < sizeof *info ||
      info->dwSignature != VS_FFI_SIGNATURE)
    return kUnknownVersion;
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
         std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
         std::to_string(LOWORD(info->dwFileVersionLS));
}

}  // namespace host

// Implementation of the files seam for Windows: the accounts file read with
// CreateFileW and ReadFile, and the output written to a new file beside the
// file that its name leads to (GetFinalPathNameByHandleW), then moved over
// that file with MoveFileExW (MOVEFILE_REPLACE_EXISTING, write-through).
#include "host/output/Files.h"

#include <windows.h>

#include <vector>

#include "host/windows/SystemError.h"
#include "host/windows/Wide.h"

namespace host {
namespace {

std::string Failure(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + SystemErrorText(GetLastError());
}

bool WriteAll(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(
        bytes.size() - done < 0x40000000 ? bytes.size() - done : 0x40000000);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

// A new file beside `path`, named after it and the process, that no other
// file had; INVALID_HANDLE_VALUE when none can be made.
HANDLE CreateBeside(const std::wstring& path, std::wstring* temporary) {
  const std::wstring stem =
      path + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    *temporary = stem + std::to_wstring(attempt);
    const HANDLE file = CreateFileW(temporary->c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
      return file;
  }
  return INVALID_HANDLE_VALUE;
}

// The file that `path` leads to once its links are followed, so that the
// output replaces the file a link points to and the link stays; `path`
// itself when it cannot be opened (a new file).
std::wstring FinalPath(const std::wstring& path) {
  const HANDLE file = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::wstring final;
  const DWORD n = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
  if (n > 0) {
    std::vector<wchar_t> buffer(n + 1);
    const DWORD m = GetFinalPathNameByHandleW(file, buffer.data(), n + 1,
                                              FILE_NAME_NORMALIZED);
    if (m > 0 && m <= n) final.assign(buffer.data(), m);
  }
  CloseHandle(file);
  return final.empty() ? path : final;
}

}  // namespace

const char kAccountsFileRule[] = "";

bool ReadAccountsFile(const std::string& path, Secret* bytes,
                      std::string* refusal, std::string* error) {
  refusal->clear();
  const HANDLE file =
      CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = Failure("cannot read", path);
    return false;
  }
  bytes->clear();
  bool ok = true;
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) {
      *error = Failure("cannot read", path);
      ok = false;
    }
    if (!ok || read == 0) break;
    bytes->append(buffer, read);
  }
  SecureZeroMemory(buffer, sizeof buffer);
  CloseHandle(file);
  return ok;
}

bool ReplaceOutputFile(const std::string& path, const std::string& bytes,
                 std::string* error) {
  const std::wstring target = FinalPath(Utf8ToWide(path));
  std::wstring temporary;
  const HANDLE file = CreateBeside(target, &temporary);
  if (file == INVALID_HANDLE_VALUE) {
    *error = Failure("cannot write", path);
    return false;
  }
  bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
  *error = ok ? std::string() : Failure("cannot write", path);
  CloseHandle(file);
  ok = ok && MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    if (error->empty()) *error = Failure("cannot write", path);
    DeleteFileW(temporary.c_str());
  }
  return ok;
}

}  // namespace host

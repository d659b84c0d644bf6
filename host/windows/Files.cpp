// Implementation of the files seam for Windows: the accounts file read with
// CreateFileW and ReadFile, and the output written to a temporary file of a
// fixed name beside the file that its name leads to
// (GetFinalPathNameByHandleW), then moved over that file with MoveFileExW
// (MOVEFILE_REPLACE_EXISTING, write-through).
#include "host/output/Files.h"

#include <windows.h>

#include <vector>

#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/windows/SystemError.h"
#include "host/windows/Wide.h"

namespace host {
namespace {

const char kCannotRead[] = N_("cannot read {file}: {reason}");
const char kCannotWrite[] = N_("cannot write {file}: {reason}");

// `what`: "cannot read {file}: {reason}" or "cannot write {file}: {reason}".
std::string Failure(const char* what, const std::string& path) {
  return Filled(Translated(what), {{"file", path}, {"reason", SystemErrorText(GetLastError())}});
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

// The temporary file's name: hidden, beside the target, and the same for
// every run, so that runs killed before the move leave at most one. It does
// not end in the target's extension (a collector that reads every *.prom
// file skips it).
std::wstring TemporaryName(const std::wstring& target) {
  const size_t slash = target.find_last_of(L"\\/");
  const size_t name = slash == std::wstring::npos ? 0 : slash + 1;
  return target.substr(0, name) + L"." + target.substr(name) + L".vorn-tmp";
}

// Whether the temporary file that CreateFileW could not make (`error`) is
// another run's, still open or being removed, so that it is worth waiting
// for; what a killed run left is removed here, and then it is worth trying
// again. False for any other failure (a folder that may not be
// written, say), with the last error set.
bool InUse(const std::wstring& temporary, DWORD error) {
  if (error == ERROR_SHARING_VIOLATION) return true;
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
    if (DeleteFileW(temporary.c_str())) return true;
    error = GetLastError();
  }
  // A file that is open, or whose removal is pending, refuses to be opened
  // or removed with ERROR_ACCESS_DENIED; a folder that may not be written
  // refuses the same way, but then there is no such file.
  const bool waiting = error == ERROR_SHARING_VIOLATION ||
                       (error == ERROR_ACCESS_DENIED &&
                        GetFileAttributesW(temporary.c_str()) != INVALID_FILE_ATTRIBUTES);
  SetLastError(error);
  return waiting;
}

// The temporary file `temporary`, new and open to this process alone (no
// sharing: a second run that writes the same file waits here until this one
// has closed it). What a killed run left there is removed first, the link
// itself where it is one, so nothing is written through it. Waits for
// another run at most 10 s; INVALID_HANDLE_VALUE, with the last error set,
// on failure.
HANDLE CreateTemporary(const std::wstring& temporary) {
  for (unsigned attempt = 0; attempt < 200; ++attempt) {
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (!InUse(temporary, GetLastError())) return INVALID_HANDLE_VALUE;
    Sleep(50);  // another run holds it, or is removing it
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
    *error = Failure(kCannotRead, path);
    return false;
  }
  bytes->clear();
  bool ok = true;
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) {
      *error = Failure(kCannotRead, path);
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
                       std::string* error, NewFileReaders) {
  const std::wstring target = FinalPath(Utf8ToWide(path));
  const std::wstring temporary = TemporaryName(target);
  const HANDLE file = CreateTemporary(temporary);
  if (file == INVALID_HANDLE_VALUE) {
    *error = Failure(kCannotWrite, path);
    return false;
  }
  bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
  *error = ok ? std::string() : Failure(kCannotWrite, path);
  CloseHandle(file);
  ok = ok && MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    if (error->empty()) *error = Failure(kCannotWrite, path);
    DeleteFileW(temporary.c_str());
  }
  return ok;
}

}  // namespace host

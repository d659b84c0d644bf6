// The files seam of check-all: reading the accounts file and replacing the
// output file in one step, with the Windows API (host/windows/Files.cpp) or
// POSIX calls (host/linux/Files.cpp). Paths are UTF-8.
#pragma once

#include <string>

namespace host {

// What check-all's help adds to the description of the accounts file: the
// rule of ReadAccountsFile on Linux, a whole sentence; nothing on Windows.
extern const char kAccountsFileRule[];

// Reads the whole accounts file at `path` into *bytes. The file holds
// passwords: on Linux one that its group or others have any access to is
// refused unread, as ssh and psql refuse their secret files (Windows keeps
// such rights in access lists, which are not looked at). False, with
// *error set (the file named, and on a refusal "chmod 600"), when the file
// is refused or cannot be read.
bool ReadAccountsFile(const std::string& path, std::string* bytes,
                      std::string* error);

// Writes `bytes` to a new file beside the file that `path` leads to (its
// symbolic links followed, so that a link stays a link) and renames it over
// that file once it is whole and flushed to disk, so that a reader sees the
// old file or the new one, never part of one. On Linux the new file takes
// the old one's owner, group and mode where it may, and the folder is
// synced after the rename. False, with *error set, when that fails: the new
// file is then removed and the old one stays as it was.
bool ReplaceOutputFile(const std::string& path, const std::string& bytes,
                 std::string* error);

}  // namespace host

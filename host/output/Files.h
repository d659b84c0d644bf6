// The files seam of check-all: reading the accounts file and replacing the
// output file in one step, with the Windows API (host/windows/Files.cpp) or
// POSIX calls (host/linux/Files.cpp). Paths are UTF-8.
#pragma once

#include <string>

#include "host/terminal/Secret.h"

namespace host {

// What check-all's help adds to the description of the accounts file: the
// rule of ReadAccountsFile on Linux, a whole sentence; nothing on Windows.
extern const char kAccountsFileRule[];

// Reads the whole accounts file at `path` into *bytes. A file that holds
// passwords is refused, on Linux, when its group or others have any access
// to it, as ssh and psql refuse their secret files (Windows keeps such
// rights in access lists, which are not looked at): *refusal is then the
// message to give (the file named, and "chmod 600") if it holds one, and
// empty when only its owner may use the file. False, with *error set, when
// the file cannot be read.
bool ReadAccountsFile(const std::string& path, Secret* bytes,
                      std::string* refusal, std::string* error);

// Writes `bytes` to a new file beside the file that `path` leads to (its
// symbolic links followed, so that a link stays a link) and renames it over
// that file once it is whole and flushed to disk, so that a reader sees the
// old file or the new one, never part of one. On Linux the new file has a
// fixed name, is held under a lock while it is written (a second writer
// waits) and takes the old one's owner, group and mode where it may, and
// the folder is synced after the rename. False, with *error set, when that
// fails: before the rename the new file is removed and the old one stays as
// it was; when only the folder's sync fails, *error says that the file is
// replaced.
// `readers` says who may read a file that this makes anew: as the umask
// allows (0666 less it), or its owner alone (0600 less it; the history's
// chart, which shows logins and balances). A file that exists keeps its
// mode. Windows keeps rights in access lists and looks at neither.
enum class NewFileReaders { kAsUmaskAllows, kOwnerOnly };
bool ReplaceOutputFile(const std::string& path, const std::string& bytes,
                       std::string* error,
                       NewFileReaders readers = NewFileReaders::kAsUmaskAllows);

}  // namespace host

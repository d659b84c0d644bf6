// Preloaded into vorn by test_history.py: makes SQLite's own VFS without
// shared memory ("unix-dotfile", whose files offer no WAL index) the
// default, as on a file system that has none, so that WAL mode cannot be
// had.
#include <sqlite3.h>

namespace {

__attribute__((constructor)) void UseVfsWithoutSharedMemory() {
  sqlite3_vfs* vfs = sqlite3_vfs_find("unix-dotfile");
  if (vfs != nullptr) sqlite3_vfs_register(vfs, 1);
}

}  // namespace

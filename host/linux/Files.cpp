// Implementation of the files seam for Linux: the accounts file read
// through one descriptor, whose mode is checked first (fstat), and the
// output written to a temporary file of a fixed name beside the file that
// its name leads to, made new and held under a lock (flock), then
// rename(2)d over that file, and the folder synced.
#include "host/output/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/terminal/Console.h"

namespace host {
namespace {

std::string Reason() { return std::strerror(errno); }

std::string CannotRead(const std::string& path, const std::string& reason) {
  return Filled(Translated("cannot read {file}: {reason}"), {{"file", path}, {"reason", reason}});
}

std::string CannotWrite(const std::string& path, const std::string& reason) {
  return Filled(Translated("cannot write {file}: {reason}"), {{"file", path}, {"reason", reason}});
}

// Refuses a folder; notes the refusal of a file of any mode but the
// owner's alone, for the case that it holds passwords.
bool Examine(const std::string& path, int fd, std::string* refusal,
             std::string* error) {
  struct stat status;
  if (fstat(fd, &status) != 0) {
    *error = CannotRead(path, Reason());
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    *error = CannotRead(path, std::strerror(EISDIR));
    return false;
  }
  refusal->clear();
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0) return true;
  char mode[16];
  std::snprintf(mode, sizeof mode, "%04o",
                static_cast<unsigned>(status.st_mode & 07777));
  *refusal = Filled(Translated("{file}: the accounts file holds passwords, but its group or "
                               "others have access to it (mode {mode}), so it is not used; "
                               "make it the owner's alone: {command}"),
                    {{"file", path},
                     {"mode", mode},
                     {"command", "chmod 600 " + CommandWord(path)}});
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The folder of a path, "." for a bare name.
std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A link that others could have planted: in a folder that everyone may
// write to but only owners may delete from (the sticky bit, as /tmp), owned
// by neither this user nor the folder's owner. The system refuses to follow
// such a link where fs.protected_symlinks is set; so does the host, which
// follows links itself.
bool Planted(const std::string& link, const struct stat& status) {
  struct stat folder;
  if (stat(Folder(link).c_str(), &folder) != 0) return true;
  return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) &&
         status.st_uid != geteuid() && status.st_uid != folder.st_uid;
}

// The file that `path` names once its symbolic links are followed (it may
// not exist yet): the output goes there, beside it, so that the link stays
// a link. False, with errno set, on a loop or a planted link.
bool FollowLinks(const std::string& path, std::string* target) {
  *target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status;
    if (lstat(target->c_str(), &status) != 0)
      return errno == ENOENT;  // a new file, here
    if (!S_ISLNK(status.st_mode)) return true;
    if (Planted(*target, status)) {
      errno = EACCES;
      return false;
    }
    std::string link(static_cast<size_t>(status.st_size) + 1, '\0');
    const ssize_t n = readlink(target->c_str(), &link[0], link.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) >= link.size()) {  // changed meanwhile
      --hops;
      continue;
    }
    link.resize(static_cast<size_t>(n));
    *target = link[0] == '/' ? link : Folder(*target) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

// Whether this process counts `group` among its groups.
bool InGroup(gid_t group) {
  if (getegid() == group) return true;
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
  const int n = groups.empty() ? 0 : getgroups(count, groups.data());
  return n > 0 && std::find(groups.begin(), groups.begin() + n, group) != groups.begin() + n;
}

// The new file gets the old one's owner and group where this user may give
// them (root may give both, another user a group he is in), and its
// permissions. Only what differs is changed, so that a service whose
// system-call filter forbids chown never calls it on a file of its own.
bool TakeOver(int fd, const struct stat& old) {
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  const bool root = geteuid() == 0;
  const bool owner = old.st_uid != now.st_uid && root;
  const bool group = old.st_gid != now.st_gid && (root || InGroup(old.st_gid));
  if ((owner || group) &&
      fchown(fd, owner ? old.st_uid : static_cast<uid_t>(-1),
             group ? old.st_gid : static_cast<gid_t>(-1)) != 0 &&
      owner && group && InGroup(old.st_gid))
    (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  if ((now.st_mode & 07777) == (old.st_mode & 0777)) return true;
  return fchmod(fd, old.st_mode & 0777) == 0;
}

// Whether `fd` is the file that `path` names (not following a link).
bool Names(const std::string& path, int fd) {
  struct stat named, opened;
  return lstat(path.c_str(), &named) == 0 && fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Takes the lock on `fd`, waiting while another run holds it. A file
// system that has no locks counts as locked: there, runs that write the
// same file at once are the user's to avoid, as before locks.
bool Lock(int fd) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == ENOLCK || errno == EOPNOTSUPP) return true;
    if (errno != EINTR) return false;
  }
  return true;
}

// Removes the temporary file that a run left at `temporary` once no run
// holds it (a run that is killed leaves its file unlocked): it waits for
// the lock, and leaves the file to the run that renamed it meanwhile. What
// is not a regular file, or is not this user's to read, is removed unread;
// a link is never followed.
bool RemoveStale(const std::string& temporary) {
  struct stat status;
  if (lstat(temporary.c_str(), &status) != 0) return errno == ENOENT;
  const int fd = S_ISREG(status.st_mode)
                     ? open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                     : -1;
  if (fd < 0) return unlink(temporary.c_str()) == 0 || errno == ENOENT;
  bool ok = Lock(fd);
  if (ok && Names(temporary, fd)) ok = unlink(temporary.c_str()) == 0 || errno == ENOENT;
  const int error = errno;
  close(fd);
  errno = error;
  return ok;
}

// The temporary file `temporary`, new (O_EXCL: so its owner is this user,
// it has one link and the umask applied to its mode) and locked (flock),
// so that a second run that writes the same file waits for this one, with
// `mode` less the umask. A stale file of that name is removed first. -1,
// with errno set, on failure.
int CreateTemporary(const std::string& temporary, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = open(temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      // Another run may have taken it for stale and removed it before the lock.
      if (Lock(fd) && Names(temporary, fd)) return fd;
      close(fd);
    } else if (errno != EEXIST || !RemoveStale(temporary)) {
      return -1;
    }
  }
  errno = EBUSY;
  return -1;
}

// The temporary file's name: hidden, beside the target, and the same for
// every run, so that killed runs leave at most one. It does not end in the
// target's extension (a collector that reads every *.prom file skips it).
std::string TemporaryName(const std::string& target) {
  const size_t slash = target.find_last_of('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, name) + "." + target.substr(name) + ".vorn-tmp";
}

// Makes the rename durable: the folder's entry is on disk once this
// returns. A folder that may be written but not read cannot be opened to
// be synced: then the whole file system is (syncfs through `file`, the new
// file). A file system that cannot sync a folder (EINVAL) has nothing to do.
bool SyncFolder(const std::string& path, int file) {
  const int fd = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES && syncfs(file) == 0;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  close(fd);
  errno = error;
  return synced;
}

}  // namespace

const char kAccountsFileRule[] =
    N_("A FILE that holds passwords is refused unless only its owner may access it "
       "(chmod 600 FILE).");

bool ReadAccountsFile(const std::string& path, Secret* bytes,
                      std::string* refusal, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = CannotRead(path, Reason());
    return false;
  }
  bool ok = Examine(path, fd, refusal, error);
  bytes->clear();
  char buffer[65536];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = CannotRead(path, Reason());
      ok = false;
    }
    if (n <= 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  WipeBytes(buffer, sizeof buffer);
  close(fd);
  return ok;
}

bool ReplaceOutputFile(const std::string& path, const std::string& bytes,
                       std::string* error, NewFileReaders readers) {
  std::string target;
  struct stat old;
  if (!FollowLinks(path, &target)) {
    *error = CannotWrite(path, Reason());
    return false;
  }
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    *error = CannotWrite(path, S_ISDIR(old.st_mode) ? std::strerror(EISDIR)
                                                    : Translated("not a regular file"));
    return false;
  }
  const std::string temporary = TemporaryName(target);
  const int fd =
      CreateTemporary(temporary, readers == NewFileReaders::kOwnerOnly ? 0600 : 0666);
  if (fd < 0) {
    *error = CannotWrite(path, Reason());
    return false;
  }
  // The reason of the first step that fails.
  std::string reason;
  const auto step = [&reason](bool ok) {
    if (!ok && reason.empty()) reason = Reason();
    return ok;
  };
  const bool renamed = (!exists || step(TakeOver(fd, old))) && step(WriteAll(fd, bytes)) &&
                       step(fsync(fd) == 0) &&
                       step(rename(temporary.c_str(), target.c_str()) == 0);
  if (!renamed) {
    unlink(temporary.c_str());
    close(fd);
    *error = CannotWrite(path, reason);
    return false;
  }
  const bool synced = step(SyncFolder(target, fd));
  // The lock goes with the descriptor, after the rename: a run waiting for
  // it then finds the name free.
  close(fd);
  if (!synced)
    *error = Filled(Translated("{file} is replaced, but its folder could not be synced to disk: "
                               "{reason}; after a crash the old file may be back"),
                    {{"file", path}, {"reason", reason}});
  return synced;
}

}  // namespace host

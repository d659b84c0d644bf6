// Implementation of the files seam for Linux: the accounts file read
// through one descriptor, whose mode is checked first (fstat), and the
// output written to a mkostemp file beside the file that its name leads to,
// then rename(2)d over that file, and the folder synced.
#include "host/output/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

// The path as a shell word, quoted when it holds more than the usual
// characters of a file name, for the chmod line of the refusal.
std::string ShellWord(const std::string& path) {
  if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                             "0123456789_./-+,:@%") == std::string::npos &&
      !path.empty() && path[0] != '-')
    return path;
  std::string word = "'";
  for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string Reason() { return std::strerror(errno); }

// Refuses a folder, and a file of any mode but the owner's alone.
bool Private(const std::string& path, int fd, std::string* error) {
  struct stat status;
  if (fstat(fd, &status) != 0) {
    *error = "cannot read " + path + ": " + Reason();
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    *error = "cannot read " + path + ": " + std::strerror(EISDIR);
    return false;
  }
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0) return true;
  char mode[16];
  std::snprintf(mode, sizeof mode, "%04o",
                static_cast<unsigned>(status.st_mode & 07777));
  *error = path + ": the accounts file holds passwords, but its group or "
                  "others have access to it (mode " + mode +
           "), so it is not read; make it the owner's alone: chmod 600 " +
           ShellWord(path);
  return false;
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

// The new file gets the old one's owner and group where this user may give
// them (root may), else at least its group (an owner who belongs to it
// may), and the old file's permissions; with no old file, those of a new
// file (0666 less the umask). So a collector that reads the file as
// another user or through its group reads it as before.
bool TakeOver(int fd, const struct stat* old) {
  if (old == nullptr) {
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd, 0666 & ~mask) == 0;
  }
  if (fchown(fd, old->st_uid, old->st_gid) != 0)
    (void)!fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  return fchmod(fd, old->st_mode & 0777) == 0;
}

// Makes the rename durable: the folder's entry is on disk once this
// returns. A file system that cannot sync a folder (EINVAL) has nothing
// to do.
bool SyncFolder(const std::string& path) {
  const int fd = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  close(fd);
  errno = error;
  return synced;
}

}  // namespace

const char kAccountsFileRule[] =
    "FILE is refused unless only its owner may access it (chmod 600 FILE).";

bool ReadAccountsFile(const std::string& path, std::string* bytes,
                      std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot read " + path + ": " + Reason();
    return false;
  }
  bool ok = Private(path, fd, error);
  bytes->clear();
  while (ok) {
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read " + path + ": " + Reason();
      ok = false;
    }
    if (n <= 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return ok;
}

bool ReplaceOutputFile(const std::string& path, const std::string& bytes,
                       std::string* error) {
  std::string target;
  struct stat old;
  if (!FollowLinks(path, &target)) {
    *error = "cannot write " + path + ": " + Reason();
    return false;
  }
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    *error = "cannot write " + path + ": " +
             (S_ISDIR(old.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    return false;
  }
  std::string temporary = target + ".XXXXXX";
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot write " + path + ": " + Reason();
    return false;
  }
  // The reason of the first step that fails.
  std::string reason;
  const auto step = [&reason](bool ok) {
    if (!ok && reason.empty()) reason = Reason();
    return ok;
  };
  bool ok = step(TakeOver(fd, exists ? &old : nullptr)) &&
            step(WriteAll(fd, bytes)) && step(fsync(fd) == 0);
  ok = step(close(fd) == 0) && ok;
  const bool renamed = ok && step(rename(temporary.c_str(), target.c_str()) == 0);
  if (!renamed) unlink(temporary.c_str());
  ok = renamed && step(SyncFolder(target));
  if (!ok) *error = "cannot write " + path + ": " + reason;
  return ok;
}

}  // namespace host

// Implementation of the files seam for Linux: the accounts file read
// through one descriptor, whose mode is checked first (fstat), and the
// output written to a mkostemp file beside its name, then rename(2)d over it.
#include "host/Files.h"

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

// The mode of the new file: the old file's, or what a new file gets
// (0666 less the umask), so that a collector running as another user can
// read it as it could before.
mode_t NewFileMode(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
    return status.st_mode & 0777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

const char kAccountsFileRule[] =
    "; refused unless only its owner\n"
    "                           may access it (chmod 600 FILE)";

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
  std::string temporary = path + ".XXXXXX";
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
  bool ok = step(fchmod(fd, NewFileMode(path)) == 0) &&
            step(WriteAll(fd, bytes)) && step(fsync(fd) == 0);
  ok = step(close(fd) == 0) && ok;
  ok = ok && step(rename(temporary.c_str(), path.c_str()) == 0);
  if (!ok) {
    *error = "cannot write " + path + ": " + reason;
    unlink(temporary.c_str());
  }
  return ok;
}

}  // namespace host

// Opening an address with the desktop's opener, xdg-open.
//
// Unlike ShellExecuteA, which asks the shell's registered handler, this
// runs `xdg-open ADDRESS` through posix_spawnp: no shell reads the address,
// which goes to xdg-open as one argument whatever it holds. The call waits
// for xdg-open itself to end (it hands the address to the browser and
// returns), so that no finished child is left behind. The operation,
// parameters, directory and show command have no counterpart here.
#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/platform.h"

extern char** environ;

namespace platform {

void ShellExecuteA(void*, const char*, const char* file, const char*, const char*, int) {
  if (!file || !*file) return;
  char program[] = "xdg-open";
  char* arguments[] = {program, const_cast<char*>(file), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0) return;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace platform

// Opening an address with the desktop's opener, xdg-open.
//
// Unlike ShellExecuteA, which asks the shell's registered handler, this
// runs `xdg-open ADDRESS` through posix_spawnp: no shell reads the address,
// which goes to xdg-open as one argument whatever it holds. The call waits
// for xdg-open itself to end (it hands the address to the browser and
// returns), so that no finished child is left behind. Only the standard
// input, output and error go to the child: no socket or file of the host,
// or of a check running on another thread, stays open in the browser. The
// operation, parameters, directory and show command have no counterpart
// here.
#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/platform.h"

extern char** environ;

namespace platform {

void ShellExecuteA(void*, const char*, const char* file, const char*, const char*, int) {
  char program[] = "xdg-open";
  char* arguments[] = {program, const_cast<char*>(file), nullptr};
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  pid_t child = 0;
  const bool spawned = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
                       posix_spawnp(&child, program, &actions, nullptr, arguments, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace platform

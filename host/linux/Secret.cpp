// Implementation of the secrets seam for Linux: explicit_bzero, which the
// compiler may not leave out, and a process that is not dumpable.
#include "host/terminal/Secret.h"

#include <string.h>
#include <sys/prctl.h>

namespace host {

void WipeBytes(void* bytes, size_t size) { explicit_bzero(bytes, size); }

// Not dumpable: the kernel refuses ptrace attach and /proc/PID/mem (and
// environ, maps) to processes of the same user without CAP_SYS_PTRACE,
// and writes no core dump when the program crashes.
void GuardSecrets() { prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

}  // namespace host

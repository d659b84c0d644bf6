// Implementation of the secrets seam for Windows: SecureZeroMemory, which
// the compiler may not leave out. A process of the same user may open this
// one for reading all the same: Windows has no switch like Linux's
// PR_SET_DUMPABLE.
#include "host/terminal/Secret.h"

#include <windows.h>

namespace host {

void WipeBytes(void* bytes, size_t size) { SecureZeroMemory(bytes, size); }

void GuardSecrets() {}

}  // namespace host

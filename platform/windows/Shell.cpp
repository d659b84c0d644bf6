// Opening an address with the shell.
#include "platform/platform.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {

// The shell's result is dropped, so callers cannot learn whether anything opened; ownerWindow must
// be an HWND or null.
void ShellExecuteA(void* ownerWindow, const char* operation, const char* file,
                   const char* parameters, const char* directory,
                   int showCommand) {
  ::ShellExecuteA(static_cast<HWND>(ownerWindow), operation, file, parameters,
                  directory, showCommand);
}

}  // namespace platform

// The module's entry point: at process attach it keeps the instance
// handle; when a host frees the DLL it closes the pool of checks. At the
// process's exit it does nothing, since the other threads are gone then.
#include "module/ModuleInstance.h"
#include "platform/windows/BoundedWork.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) SetModuleInstanceHandle(instance);
  if (reason == DLL_PROCESS_DETACH && !reserved) platform::ClosePoolOfChecks();
  return TRUE;
}

// The module's entry point: at process attach it keeps the instance
// handle, and does nothing else at any time.
#include "module/ModuleInstance.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SetModuleInstanceHandle(instance);
  return TRUE;
}

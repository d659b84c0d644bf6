// The Windows backend's pool of checks, beyond platform::RunWithin: what
// DllMain closes when the DLL leaves the process.
#pragma once

namespace platform {

// Closes the pool that RunWithin made, if any. Only when the DLL is freed:
// every piece of work holds a reference on the module, so none is left.
void ClosePoolOfChecks();

}  // namespace platform

// The module instance handle: written once when the platform maps the
// module into the host process, read by everything that loads a resource.
#pragma once

#include "platform/platform.h"

platform::ModuleInstance ModuleInstanceHandle();
void SetModuleInstanceHandle(platform::ModuleInstance instance);

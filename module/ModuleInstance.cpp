/*
 * Keeps one handle for the whole module; readers get null until it is set.
 */
#include "module/ModuleInstance.h"

namespace {
platform::ModuleInstance g_ModuleInstance = nullptr;
}

platform::ModuleInstance ModuleInstanceHandle() { return g_ModuleInstance; }

void SetModuleInstanceHandle(platform::ModuleInstance instance) {
  g_ModuleInstance = instance;
}

// The window-system seam: the menu and icon commands, and the menu lookup
// of the pay command. host/windows/ implements them with user32 and gdi32;
// host/linux/ has no window system and says so.
#pragma once

#include <cstdint>
#include <string>

#include "host/cli/Commands.h"

namespace host {

// True when this build can show the module's menu and save its icon.
bool HasWindowSystem();

// The menu and icon commands; without a window system they report that
// (ReportNoWindowSystem) and return kExitFailure.
int RunMenu(const Context& context);
int RunIcon(const Context& context);

// The caption of command `id` in the module's menu; false when the menu has
// no such command or there is no menu.
bool FindMenuCaption(const loader::VornExports& exports, uint32_t id,
                     std::string* caption);

}  // namespace host

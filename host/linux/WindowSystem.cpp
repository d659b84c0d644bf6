// Implementation of the window-system seam for Linux, which has none: the
// module gives no menu and no icon there.
#include "host/cli/WindowSystem.h"

namespace host {

bool HasWindowSystem() { return false; }

int RunMenu(const Context& c) { return ReportNoWindowSystem(c.options, "menu"); }

int RunIcon(const Context& c) { return ReportNoWindowSystem(c.options, "icon"); }

bool FindMenuCaption(const loader::VornExports&, uint32_t, std::string*) {
  return false;
}

}  // namespace host

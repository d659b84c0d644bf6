// The web form's endpoint and request settings as the module itself has
// them, for the bench's bare exchanges on WinINet and libcurl (kept apart
// from <windows.h>, whose macros clash with the platform seam's constants).
#pragma once

#include <stdint.h>

namespace bench {

struct WebFormRequest {
  const char* host;
  uint16_t port;
  const char* path;
  uint32_t flags;      // the module's request flags
  uint32_t timeoutMs;  // the module's session time-outs
};

WebFormRequest ModuleWebFormRequest();

}  // namespace bench

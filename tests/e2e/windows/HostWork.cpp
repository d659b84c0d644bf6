// The host's own work on the process's default thread pool, which the
// DLL's checks must leave free.
#include "tests/e2e/HostWork.h"

#include <windows.h>

namespace host_work {
namespace {

VOID CALLBACK Begin(PTP_CALLBACK_INSTANCE, void* began) { SetEvent(static_cast<HANDLE>(began)); }

}  // namespace

bool StartsWithin(unsigned ms) {
  HANDLE began = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!began) return false;
  if (!TrySubmitThreadpoolCallback(Begin, began, nullptr)) {
    CloseHandle(began);
    return false;
  }
  // A late callback may still set the event, which therefore stays open.
  if (WaitForSingleObject(began, ms) != WAIT_OBJECT_0) return false;
  CloseHandle(began);
  return true;
}

}  // namespace host_work

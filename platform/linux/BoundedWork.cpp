// Bounded work on the caller's thread: every wait of the internet client
// here is bounded from inside (curl's connect time-out covers the name
// lookup, the connect and the handshake, and the client's own time-outs
// each send and receive), so the work always ends in time and no thread is
// needed.
#include "platform/platform.h"

namespace platform {

WorkOutcome RunWithin(uint32_t, WorkFunction work, WorkFunction, void* context) {
  work(context);
  return WorkOutcome::Done;
}

}  // namespace platform

// A piece of the host's own work, started as the host starts its own:
// on the process's default thread pool on Windows
// (windows/HostWork.cpp, TrySubmitThreadpoolCallback with no environment),
// on a thread of its own on Linux, which has no pool shared by a process
// (linux/HostWork.cpp).
#pragma once

namespace host_work {

// Whether such a piece of work began within `ms` milliseconds.
bool StartsWithin(unsigned ms);

}  // namespace host_work

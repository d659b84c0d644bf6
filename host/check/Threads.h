// The threads seam: runs one piece of work on several threads at once, with
// _beginthreadex (host/windows/Threads.cpp; the mingw-w64 runtime of this
// build has no std::thread) or POSIX threads (host/linux/Threads.cpp).
#pragma once

namespace host {

// Runs work(context) on `count` threads at once, the calling thread being
// one of them, and returns when every one has returned. A thread that the
// system cannot start is left out, so the work runs on fewer threads, at
// worst on the calling thread alone; the work must therefore take its
// tasks from a shared queue rather than count on `count` threads.
void RunOnThreads(unsigned count, void (*work)(void*), void* context);

}  // namespace host

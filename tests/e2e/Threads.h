// Threads for the concurrency cases: CreateThread on Windows
// (windows/Threads.cpp; the cross-compiler's runtime has no std::thread),
// std::thread on Linux (posix/Threads.cpp).
#pragma once

namespace e2e {

// Runs body(index, context) for index 0..count-1, each on a thread of its
// own, all at once, and returns when every one has ended; false when a
// thread could not be started (the others still run to their end).
bool RunOnThreads(int count, void (*body)(int index, void* context), void* context);

}  // namespace e2e

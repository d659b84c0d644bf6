// Threads that start together, on the system's own threads
// (bench/windows/Threads.cpp, bench/linux/Threads.cpp).
#pragma once

namespace bench {

// Runs work(argument) on `count` new threads and returns once the last has
// ended. The threads are all made first and wait; start(argument) runs once
// on the calling thread right before they go. False when fewer threads
// could be made than asked (those made have still run).
bool RunTogether(int count, void (*start)(void*), void (*work)(void*), void* argument);

}  // namespace bench

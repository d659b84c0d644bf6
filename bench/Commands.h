// The bench's subcommands; each prints its measurements as lines of
// Output.h and returns the process exit code.
#pragma once

#include <string>
#include <vector>

namespace bench {

// The connections, TLS handshakes and requests of the first check in this
// process and of the one right after it.
int RunConnections(const std::string& kind);

// The wall time of `count` checks one after another. "pooled": as they
// come, on whatever sockets the platform kept alive; "fresh": with the
// simulator's side of every connection closed before each check.
int RunLatency(const std::string& kind, int count, const std::string& mode);

// Checks per second with each given number of threads checking distinct
// accounts for `seconds`.
int RunThroughput(const std::string& kind, double seconds, const std::vector<int>& threads);

// The process CPU time of `count` checks one after another.
int RunCpu(const std::string& kind, int count);

// The heap calls per check made by the module itself and by the
// platform's internet client (WinINet's own, not those of the TLS code
// below it). Windows build only.
int RunHeap(const std::string& kind, int count);

// The time from opening the module (LoadLibrary, dlopen) to the first
// GetModuleInfo result.
int RunLoad();

}  // namespace bench

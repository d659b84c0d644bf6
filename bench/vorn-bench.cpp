// vorn-bench: measures the module as a host uses it, against the provider
// simulator (run it inside scripts/netns-run; bench/run.sh drives it). One
// source for both builds: vorn-bench.exe beside vorn.dll (under Wine) and
// vorn-bench beside libvorn.so.1, each loading its module through the
// host's loader seam.
//
//   vorn-bench connections KIND           connections per check, first and later
//   vorn-bench latency KIND N pooled|fresh  wall time of N checks in a row
//   vorn-bench throughput KIND SECONDS T...  checks per second with T threads
//   vorn-bench cpu KIND N                 process CPU time of N checks
//   vorn-bench heap KIND N                heap calls per check: module, WinINet
//                                         (Windows build only)
//   vorn-bench load                       opening the module to the first
//                                         GetModuleInfo result
//
// KIND: web, realm0, realm1, realm2, realm3, card or mixed
// (bench/BenchAccounts.h); throughput also takes the web form's POST on the
// bare HTTP client (bench/BareReference.h): wininet-web and
// wininet-web-nocookies on Windows, curl-web on Linux.
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/BenchAccounts.h"
#include "bench/Commands.h"
#include "bench/Output.h"

namespace {

int Usage() {
  return bench::Fail(
      "usage: vorn-bench connections KIND | latency KIND N pooled|fresh | "
      "throughput KIND SECONDS THREADS... | cpu KIND N | heap KIND N | load");
}

int Dispatch(const std::vector<std::string>& a) {
  if (a.size() == 1 && a[0] == "load") return bench::RunLoad();
  if (a.size() >= 4 && a[0] == "throughput") {
    std::vector<int> threads;
    for (size_t i = 3; i < a.size(); ++i) threads.push_back(atoi(a[i].c_str()));
    return bench::RunThroughput(a[1], atof(a[2].c_str()), threads);
  }
  if (a.size() < 2 || !bench::IsKind(a[1])) return Usage();
  if (a[0] == "connections" && a.size() == 2) return bench::RunConnections(a[1]);
  if (a[0] == "latency" && a.size() == 4) return bench::RunLatency(a[1], atoi(a[2].c_str()), a[3]);
  if (a[0] == "cpu" && a.size() == 3) return bench::RunCpu(a[1], atoi(a[2].c_str()));
  if (a[0] == "heap" && a.size() == 3) return bench::RunHeap(a[1], atoi(a[2].c_str()));
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  return Dispatch(std::vector<std::string>(argv + 1, argv + argc));
}

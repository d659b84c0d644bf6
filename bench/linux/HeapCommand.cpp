// The heap command natively: the heap calls are counted through a PE
// import table (bench/windows/HeapCalls.h), so only the Windows build has
// them.
#include "bench/Commands.h"
#include "bench/Output.h"

namespace bench {

int RunHeap(const std::string&, int) {
  return Fail("heap: the heap calls are counted in the Windows build only");
}

}  // namespace bench

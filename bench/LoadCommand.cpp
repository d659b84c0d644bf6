#include "bench/BenchModule.h"
#include "bench/Commands.h"
#include "bench/Output.h"

namespace bench {

int RunLoad() {
  const Module& m = LoadedModule();
  if (!m.GetModuleInfo || m.loadSeconds <= 0) return Fail("vorn.dll did not load");
  Emit("load ms=%.3f", m.loadSeconds * 1e3);
  return 0;
}

}  // namespace bench

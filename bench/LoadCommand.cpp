// The time from opening the module to its first answer.
#include "bench/BenchModule.h"
#include "bench/Commands.h"
#include "bench/Output.h"

namespace bench {

int RunLoad() {
  const Module& m = LoadedModule();
  if (!m.exports) return Fail(("the module did not load: " + m.error).c_str());
  Emit("load ms=%.3f", m.loadSeconds * 1e3);
  return 0;
}

}  // namespace bench

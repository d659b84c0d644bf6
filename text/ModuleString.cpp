// String-table entries of the module.
#include "text/StringHelpers.h"

// Reads the entry into a stack buffer and copies it out by the returned count, so zero bytes
// inside it are kept.
Text LoadModuleString(platform::ModuleInstance instance, int32_t number) {
  const int kCapacity = 1024;  // characters, terminating zero included
  char buffer[kCapacity];
  buffer[0] = '\0';
  int count = platform::LoadStringA(instance, static_cast<uint32_t>(number),
                                    buffer, kCapacity);
  // Zero covers a missing entry.
  if (count <= 0) return Text();
  if (count > kCapacity - 1) count = kCapacity - 1;
  return Text(buffer, static_cast<size_t>(count));
}

// The bench's machine-readable lines: a record name and key=value fields,
// written at once, so that a reader of the pipe sees each line when it is
// printed.
#pragma once

#include <stdarg.h>
#include <stdio.h>

namespace bench {

inline void Emit(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vfprintf(stdout, format, arguments);
  va_end(arguments);
  fputc('\n', stdout);
  fflush(stdout);
}

// An error for the person running the bench; the result is the exit code.
inline int Fail(const char* what) {
  fprintf(stderr, "vorn-bench: %s\n", what);
  return 1;
}

}  // namespace bench

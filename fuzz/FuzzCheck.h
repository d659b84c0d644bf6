// The check of the fuzz targets: a broken invariant prints where and why,
// then aborts, so that libFuzzer (or the replay driver) keeps the input.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(condition, what)                                        \
  do {                                                                     \
    if (!(condition)) {                                                    \
      fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", __FILE__,      \
              __LINE__, what, #condition);                                 \
      abort();                                                             \
    }                                                                      \
  } while (0)

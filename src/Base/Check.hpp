#pragma once

// Always-on checks for programmer errors. Outside input never reaches these:
// it is reported through Result<T> instead.

#include <cstdio>
#include <cstdlib>

#define QV_CHECK(condition)                                                              \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "Sidebar: check failed: %s (%s:%d)\n", #condition, __FILE__, \
                   __LINE__);                                                            \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// Invariant checks for our own bugs. Input from scripts, files, servers and the
// platform is never asserted: it is reported and the program carries on.
#pragma once

#include <cstdio>
#include <cstdlib>

#define VOREL_ASSERT(condition)                                                                                        \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: assertion failed: %s\n", __FILE__, __LINE__, #condition);                     \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

#pragma once
#include <cstdio>
#include <cstdlib>

// A programmer's mistake inside the engine: in debug builds, a message and a stop at the fault; in
// release builds nothing (the callers that can meet bad input check before they call).
#ifdef NDEBUG
#define SKY_ASSERT(cond, msg) ((void)0)
#else
#define SKY_ASSERT(cond, msg)                                                                                \
    ((cond) ? (void)0 : (std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, msg), std::abort()))
#endif

// The main thread: the process's first thread, the one that runs the main run
// loop (RunLoop::main() checks that it does). A function whose contract says
// "main thread" begins with VOREL_ASSERT_MAIN_THREAD(): debug builds abort with
// the function's name when another thread calls it; release builds compile the
// check to nothing. Header-only, like VOREL_ASSERT, so that the plug-ins that
// link none of our libraries can check too.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace vorel {

// Whether the calling thread is the main thread. Any thread. Linux gives the
// process's first thread the process id as its thread id, so the check needs
// no registration and holds before any run loop exists.
inline bool isMainThread()
{
    // Asked on every checked call, so each thread keeps its answer.
    thread_local const bool isMain = gettid() == getpid();
    return isMain;
}

} // namespace vorel

#ifdef NDEBUG
#define VOREL_ASSERT_MAIN_THREAD() ((void)0)
#else
#define VOREL_ASSERT_MAIN_THREAD()                                                                                     \
    do {                                                                                                               \
        if (!::vorel::isMainThread()) {                                                                                \
            std::fprintf(stderr, "%s:%d: %s must run on the main thread\n", __FILE__, __LINE__, __PRETTY_FUNCTION__);  \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
#endif

// The main thread: the process's first thread, the one that runs the main run
// loop (RunLoop::main() checks that it does). A function whose contract says
// "main thread" begins with VOREL_ASSERT_MAIN_THREAD(): debug builds abort with
// the function's name when another thread calls it; release builds compile the
// check to nothing.
#pragma once

namespace vorel {

// Whether the calling thread is the main thread. Any thread.
bool isMainThread();

// Logs that `function` was called off the main thread, then aborts.
[[noreturn]] void mainThreadCheckFailed(const char* function, const char* file, int line);

} // namespace vorel

#ifdef NDEBUG
#define VOREL_ASSERT_MAIN_THREAD() ((void)0)
#else
#define VOREL_ASSERT_MAIN_THREAD()                                                                                     \
    do {                                                                                                               \
        if (!::vorel::isMainThread())                                                                                  \
            ::vorel::mainThreadCheckFailed(__PRETTY_FUNCTION__, __FILE__, __LINE__);                                   \
    } while (0)
#endif

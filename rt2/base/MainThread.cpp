// Linux gives the process's first thread the process id as its thread id, so
// the check needs no registration and holds before any run loop exists.
#include "rt2/base/MainThread.h"

#include "rt2/base/Log.h"

#include <cstdlib>
#include <unistd.h>

namespace vorel {

bool isMainThread()
{
    // Asked on every checked call, so each thread keeps its answer.
    thread_local const bool isMain = gettid() == getpid();
    return isMain;
}

void mainThreadCheckFailed(const char* function, const char* file, int line)
{
    log(LogLevel::Error, "%s:%d: %s must run on the main thread", file, line, function);
    std::abort();
}

} // namespace vorel

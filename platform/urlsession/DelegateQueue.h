// Where a URL session delivers its delegate callbacks: an executor that runs
// posted work in order, off the session's transfer thread.
#pragma once

#include <functional>

namespace vorel::platform {

class DelegateQueue {
public:
    virtual ~DelegateQueue() = default;
    // Queues `work` to run after everything posted before it. Callable from any
    // thread. REQUIRES: never runs `work` inline on the posting thread.
    virtual void post(std::function<void()> work) = 0;
};

} // namespace vorel::platform

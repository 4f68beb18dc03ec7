// A delegate queue with one thread of its own that runs posted work in order.
#pragma once

#include "platform/urlsession/DelegateQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vorel::platform {

class SerialDelegateQueue final : public DelegateQueue {
public:
    SerialDelegateQueue();
    // Runs what was posted before, then joins the thread.
    // REQUIRES: not called from work running on this queue.
    ~SerialDelegateQueue() override;
    SerialDelegateQueue(const SerialDelegateQueue&) = delete;
    SerialDelegateQueue& operator=(const SerialDelegateQueue&) = delete;

    void post(std::function<void()> work) override;

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stopping { false };
    std::thread m_thread;
};

} // namespace vorel::platform

// The simplest serial executor: one mutex-guarded list and one thread. Work
// posted while the queue is being destroyed still runs, so no delegate call
// that a session already promised is lost.
#include "platform/urlsession/SerialDelegateQueue.h"

#include "rt2/core/Assert.h"

namespace vorel::platform {

SerialDelegateQueue::SerialDelegateQueue()
    : m_thread([this] { run(); })
{
}

SerialDelegateQueue::~SerialDelegateQueue()
{
    VOREL_ASSERT(std::this_thread::get_id() != m_thread.get_id() && "a delegate queue cannot destroy itself");
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialDelegateQueue::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialDelegateQueue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
        if (m_work.empty())
            return;
        auto work = std::move(m_work.front());
        m_work.pop_front();
        lock.unlock();
        work();
        work = nullptr; // release captures outside the lock as well
        lock.lock();
    }
}

} // namespace vorel::platform

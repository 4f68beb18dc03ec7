// A worker thread and its private queue. The lock is never held while a task
// runs or a completion is posted, so a slow task never blocks submissions and
// the worker lock is never held together with the pool's main-thread list lock.
#include "rt2/base/AsyncTaskWorker.h"

#include "rt2/base/Log.h"
#include "rt2/base/ThreadName.h"

#include <exception>
#include <system_error>

namespace vorel {

std::unique_ptr<AsyncTaskWorker> AsyncTaskWorker::create(CompletionSink sink)
{
    std::unique_ptr<AsyncTaskWorker> worker(new AsyncTaskWorker(std::move(sink)));
    try {
        worker->m_thread = std::thread([raw = worker.get()] { raw->run(); });
    } catch (const std::system_error& error) {
        log(LogLevel::Error, "AsyncTaskWorker: cannot start a thread: %s", error.what());
        return nullptr;
    }
    return worker;
}

AsyncTaskWorker::AsyncTaskWorker(CompletionSink sink)
    : m_sink(std::move(sink))
{
}

AsyncTaskWorker::~AsyncTaskWorker()
{
    stop();
}

void AsyncTaskWorker::push(AsyncTaskEntry&& entry)
{
    {
        std::lock_guard guard(m_lock);
        if (m_stopping.load(std::memory_order_relaxed))
            return; // `entry` is destroyed by the caller without running
        m_queue.push_back(std::move(entry));
        m_pendingCount.store(m_queue.size(), std::memory_order_relaxed);
    }
    m_wake.notify_one();
}

void AsyncTaskWorker::stop()
{
    std::deque<AsyncTaskEntry> dropped;
    {
        std::lock_guard guard(m_lock);
        m_stopping.store(true, std::memory_order_relaxed);
        dropped.swap(m_queue);
        m_pendingCount.store(0, std::memory_order_relaxed);
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::vector<std::function<void()>> unposted;
    {
        std::lock_guard guard(m_lock);
        unposted.swap(m_unposted);
    }
    // `dropped` and `unposted` go out of scope here, outside the lock: an
    // entry's captures may have destructors that submit or post.
}

void AsyncTaskWorker::run()
{
    setCurrentThreadName("VorelAsyncTask");
    for (;;) {
        AsyncTaskEntry entry;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stopping.load(std::memory_order_relaxed) || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            entry = std::move(m_queue.front());
            m_queue.pop_front();
            m_pendingCount.store(m_queue.size(), std::memory_order_relaxed);
        }
        // A task that throws must not take the process down with std::terminate.
        try {
            if (entry.task)
                entry.task();
        } catch (const std::exception& error) {
            log(LogLevel::Error, "AsyncTaskWorker: a task threw: %s", error.what());
        } catch (...) {
            log(LogLevel::Error, "AsyncTaskWorker: a task threw");
        }
        // The task's captures go here, on the worker, so that the completion
        // is the last holder of what the two share.
        entry.task = nullptr;
        if (!entry.completion)
            continue;
        if (!m_stopping.load(std::memory_order_acquire)) {
            m_sink(std::move(entry.completion));
            continue;
        }
        // Not posted: stop() destroys it on the thread that stops the worker
        // (the main thread), since its captures may hold script objects.
        std::lock_guard guard(m_lock);
        m_unposted.push_back(std::move(entry.completion));
    }
}

} // namespace vorel

// AsyncTaskWorker: one thread of the worker pool with its own queue, lock and
// condition variable, so that submissions to different workers never contend.
// The pool (AsyncTaskPool) owns its workers; a worker owns its queued entries.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vorel {

struct AsyncTaskEntry {
    std::function<void()> task; // runs on the worker thread, and its captures die there
    std::function<void()> completion; // may be empty; runs on the main thread after the task
};

class AsyncTaskWorker {
public:
    // Hands a finished entry's completion to the main-thread task list.
    using CompletionSink = std::function<void(std::function<void()>)>;

    // Starts a worker thread named "VorelAsyncTask"; null when the thread cannot be started.
    static std::unique_ptr<AsyncTaskWorker> create(CompletionSink sink);
    // Stops and joins the thread (stop()).
    ~AsyncTaskWorker();
    AsyncTaskWorker(const AsyncTaskWorker&) = delete;
    AsyncTaskWorker& operator=(const AsyncTaskWorker&) = delete;

    // Queues `entry` at the back; a stopping worker drops it without running it.
    // May be called from any thread.
    void push(AsyncTaskEntry&& entry);
    // Drops every queued entry without running it and joins the thread. A task that
    // is running finishes; its completion is not posted. Every dropped entry and
    // unposted completion is destroyed here, on the calling thread: a completion's
    // captures never die on the worker. Idempotent.
    // REQUIRES: not called on this worker's own thread.
    void stop();
    // Entries queued and not yet taken by the thread (a running task does not count).
    // Read without the lock: a stale value is fine for choosing a worker.
    size_t pendingCount() const { return m_pendingCount.load(std::memory_order_relaxed); }

private:
    explicit AsyncTaskWorker(CompletionSink sink);
    void run();

    CompletionSink m_sink;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<AsyncTaskEntry> m_queue; // guarded by m_lock
    // Completions of tasks that finished after stop() began; guarded by m_lock.
    std::vector<std::function<void()>> m_unposted;
    std::atomic<size_t> m_pendingCount { 0 }; // m_queue.size(), written under m_lock
    std::atomic<bool> m_stopping { false }; // set once under m_lock, never cleared
    std::thread m_thread;
};

} // namespace vorel

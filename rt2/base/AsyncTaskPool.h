// AsyncTaskPool: the process's one worker pool and its main-thread task list.
// Blocking work (decoding, file reads) runs on the workers; its completion comes
// back to the main thread, where every script and GL call happens, through the
// list that the frame tick drains within a time budget. Any thread may post to
// the list; everything else belongs to the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vorel {

class AsyncTaskWorker;

class AsyncTaskPool {
public:
    // A clock in microseconds; only differences between its readings are used.
    using MicrosecondClock = std::function<int64_t()>;
    // How long one drain keeps taking new batches of main-thread callbacks.
    static constexpr int64_t mainThreadBudgetMicroseconds = 16001;

    ~AsyncTaskPool();
    AsyncTaskPool(const AsyncTaskPool&) = delete;
    AsyncTaskPool& operator=(const AsyncTaskPool&) = delete;

    // Makes an empty pool (no workers, empty list), destroying an existing one
    // first. Always returns true. REQUIRES: main thread.
    static bool create();
    // Starts one more worker. False, and no thread, when `owner` is null, when
    // there is no pool, or when the thread cannot be started.
    // REQUIRES: main thread, before the first submit().
    static bool addWorker(const void* owner);
    // Queues `work` on the worker with the fewest queued entries; `completion`
    // (may be empty) runs on the main thread at a later drain. Without a pool or
    // workers both are dropped unrun. No handle, no cancellation. `work`'s
    // captures are destroyed on the worker right after it ran; `completion`'s,
    // run or dropped, always on the main thread, so it may hold script objects
    // (ScriptRef) while it waits. REQUIRES: main thread.
    static void submit(std::function<void()> work, std::function<void()> completion = {});
    // Appends `callback` to the main-thread list; an empty callback is ignored.
    // Without a pool (none yet, or destroyed while this thread was on its way)
    // the callback is destroyed unrun. May be called from any thread.
    static void postToMainThread(std::function<void()> callback);
    // Runs posted callbacks batch by batch, in posting order, until the list is
    // empty or mainThreadBudgetMicroseconds have passed; the budget is checked
    // only between batches. REQUIRES: main thread.
    static void runMainThreadCallbacks();
    // The same, with the clock that measures the budget.
    static void runMainThreadCallbacks(const MicrosecondClock& clock);
    // Stops and joins every worker (queued entries are dropped unrun; a running
    // task finishes but its completion never runs), drops the unrun callbacks and
    // frees the pool. Nothing when there is no pool. REQUIRES: main thread.
    static void destroy();

    static bool exists();
    // Each worker's queued-entry count, in worker order (empty without a pool).
    // Any thread, so long as the pool is not replaced or freed meanwhile
    // (destroy() frees it only after its workers stopped).
    static std::vector<size_t> pendingCounts();
    // The worker a submission goes to: the first with the smallest count.
    // REQUIRES: `pendingCounts` is not empty.
    static size_t chooseWorker(std::span<const size_t> pendingCounts);

private:
    AsyncTaskPool() = default;

    std::vector<std::unique_ptr<AsyncTaskWorker>> m_workers; // in creation order; main thread only
    std::vector<std::function<void()>> m_mainThreadList; // guarded by the process-wide pool lock
};

} // namespace vorel

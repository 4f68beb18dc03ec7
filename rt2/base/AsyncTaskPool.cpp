// The pool is reached through one global pointer, and transfer threads post to
// it at any time, also while the context stops or reloads. So the lock that
// guards the main-thread list is process-wide rather than a member: it outlives
// every pool, and postToMainThread() reads the pointer under it. A post that
// races destroy() therefore either lands before the list is dropped (and is
// dropped with it) or finds no pool and drops its callback; it never touches a
// freed pool. Callbacks are always destroyed outside the lock, because their
// captures may post again.
#include "rt2/base/AsyncTaskPool.h"

#include "rt2/base/Assert.h"
#include "rt2/base/AsyncTaskWorker.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <chrono>
#include <exception>
#include <mutex>

namespace vorel {

namespace {

std::mutex s_poolLock;
// Written under s_poolLock, only by the main thread; so the main thread may read
// it without the lock.
std::unique_ptr<AsyncTaskPool> s_pool;

int64_t steadyMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void runCallback(const std::function<void()>& callback)
{
    // A throwing callback must not unwind into the frame loop and lose the rest of its batch.
    try {
        callback();
    } catch (const std::exception& error) {
        log(LogLevel::Error, "AsyncTaskPool: a main-thread callback threw: %s", error.what());
    } catch (...) {
        log(LogLevel::Error, "AsyncTaskPool: a main-thread callback threw");
    }
}

// Index of the first smallest of n counts: ties keep the earlier index.
template <typename CountAt> size_t firstSmallest(size_t n, CountAt countAt)
{
    size_t best = 0;
    size_t bestCount = countAt(0);
    for (size_t i = 1; i < n; ++i) {
        const size_t count = countAt(i);
        if (count < bestCount) {
            best = i;
            bestCount = count;
        }
    }
    return best;
}

} // namespace

AsyncTaskPool::~AsyncTaskPool() = default;

bool AsyncTaskPool::create()
{
    VOREL_ASSERT_MAIN_THREAD();
    destroy();
    std::unique_ptr<AsyncTaskPool> pool(new AsyncTaskPool);
    std::lock_guard guard(s_poolLock);
    s_pool = std::move(pool);
    return true;
}

bool AsyncTaskPool::addWorker(const void* owner)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!owner || !s_pool)
        return false;
    auto worker = AsyncTaskWorker::create(&AsyncTaskPool::postToMainThread);
    if (!worker)
        return false;
    s_pool->m_workers.push_back(std::move(worker));
    return true;
}

size_t AsyncTaskPool::chooseWorker(std::span<const size_t> pendingCounts)
{
    VOREL_ASSERT(!pendingCounts.empty() && "chooseWorker() needs at least one worker");
    return firstSmallest(pendingCounts.size(), [&](size_t i) { return pendingCounts[i]; });
}

void AsyncTaskPool::submit(std::function<void()> work, std::function<void()> completion)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!s_pool || s_pool->m_workers.empty())
        return;
    auto& workers = s_pool->m_workers;
    const size_t best = firstSmallest(workers.size(), [&](size_t i) { return workers[i]->pendingCount(); });
    workers[best]->push({ std::move(work), std::move(completion) });
}

void AsyncTaskPool::postToMainThread(std::function<void()> callback)
{
    if (!callback)
        return;
    {
        std::lock_guard guard(s_poolLock);
        if (s_pool) {
            s_pool->m_mainThreadList.push_back(std::move(callback));
            return;
        }
    }
    // No pool: `callback` is destroyed here, outside the lock, without running.
}

void AsyncTaskPool::runMainThreadCallbacks()
{
    VOREL_ASSERT_MAIN_THREAD();
    runMainThreadCallbacks(steadyMicroseconds);
}

void AsyncTaskPool::runMainThreadCallbacks(const MicrosecondClock& clock)
{
    VOREL_ASSERT_MAIN_THREAD();
    const int64_t start = clock();
    do {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard guard(s_poolLock);
            if (!s_pool || s_pool->m_mainThreadList.empty())
                return;
            batch.swap(s_pool->m_mainThreadList);
        }
        for (auto& callback : batch)
            runCallback(callback);
    } while (clock() - start < mainThreadBudgetMicroseconds);
}

void AsyncTaskPool::destroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!s_pool)
        return;
    // Workers first, without the pool lock: a worker finishing its task may be
    // posting its completion right now.
    for (auto& worker : s_pool->m_workers)
        worker->stop();
    std::unique_ptr<AsyncTaskPool> pool;
    {
        std::lock_guard guard(s_poolLock);
        pool = std::move(s_pool);
    }
    // The workers and the unrun callbacks die here, outside the lock.
}

bool AsyncTaskPool::exists()
{
    return s_pool != nullptr;
}

std::vector<size_t> AsyncTaskPool::pendingCounts()
{
    std::vector<size_t> counts;
    if (s_pool) {
        for (const auto& worker : s_pool->m_workers)
            counts.push_back(worker->pendingCount());
    }
    return counts;
}

} // namespace vorel

/*
 * Runs the static AsyncTaskPool from the test thread, which plays the main thread: submit() hands
 * a task to a worker, and its completion comes back when the test thread drains the callbacks.
 * Gate and Counter stop workers at known points, so queue lengths can be compared exactly instead
 * of by timing. The pool is state of the whole process, so each test starts without one and the
 * fixture destroys whatever is left. The later tests cover the drain's time budget, work that is
 * dropped unrun, and destruction while tasks or posting threads are still active.
 */
#include "rt2/base/AsyncTaskPool.h"
#include "tests/support/DrainUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace vorel;
using vorel::test::drainUntil;

namespace {

// A door that tasks wait at until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard guard(m_lock);
        m_open = true;
        // Up to four workers wait here at once, so all are woken. The flag stays set, so a wait()
        // that comes after open() returns at once.
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_lock);
        // The predicate covers both a spurious wake-up and a gate that was opened before the
        // worker got here.
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open { false };
};

// Counts events and lets the test wait for a number of them.
class Counter {
public:
    void add()
    {
        std::lock_guard guard(m_lock);
        ++m_count;
        // Notifying under the lock keeps a waiter from returning, and its test from destroying
        // this counter, before notify_all() has finished.
        m_changed.notify_all();
    }
    void waitFor(int count)
    {
        std::unique_lock lock(m_lock);
        // Compares with >= because more events may arrive before the waiter gets the lock back.
        m_changed.wait(lock, [&] { return m_count >= count; });
    }
    int count()
    {
        std::lock_guard guard(m_lock);
        return m_count;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count { 0 };
};

// Notes the thread on which it is destroyed.
class DeathThread {
public:
    // Keeps a reference, so the id it writes to must outlive this object.
    explicit DeathThread(std::thread::id& where)
        : m_where(where)
    {
    }
    ~DeathThread() { m_where = std::this_thread::get_id(); }
    // A copy would write its own thread's id when it died, so the object is shared through a
    // pointer instead.
    DeathThread(const DeathThread&) = delete;
    DeathThread& operator=(const DeathThread&) = delete;

private:
    std::thread::id& m_where;
};

// The variable's own address makes a unique key that is not null, which is what addWorker() asks
// for.
const void* const owner = &owner;

class AsyncTaskPoolTest : public testing::Test {
protected:
    // Without this a pool would leak into the next test, and AddWorkerNeedsAPoolAndAnOwner relies
    // on finding none. Some tests have destroyed their pool already, so destroy() must accept
    // being called without one.
    void TearDown() override { AsyncTaskPool::destroy(); }

    // Returns void because the ASSERT macros leave the function with a plain return.
    static void createWithWorkers(int count)
    {
        ASSERT_TRUE(AsyncTaskPool::create());
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(AsyncTaskPool::addWorker(owner));
    }
};

} // namespace

TEST_F(AsyncTaskPoolTest, AddWorkerNeedsAPoolAndAnOwner)
{
    EXPECT_FALSE(AsyncTaskPool::addWorker(owner)) << "no pool yet";
    ASSERT_TRUE(AsyncTaskPool::create());
    EXPECT_FALSE(AsyncTaskPool::addWorker(nullptr));
    // pendingCounts() has one element per worker, so an empty list shows that the refused null
    // owner left no worker behind.
    EXPECT_TRUE(AsyncTaskPool::pendingCounts().empty());
    EXPECT_TRUE(AsyncTaskPool::addWorker(owner));
    EXPECT_EQ(1u, AsyncTaskPool::pendingCounts().size());
}

TEST(AsyncTaskPoolChoice, FirstWorkerWithFewestQueuedEntries)
{
    // The lowest count wins and the lowest index breaks a tie: in { 2, 1, 1, 3 } workers 1 and 2
    // both have one entry, so 1 is chosen.
    struct {
        std::vector<size_t> counts;
        size_t chosen;
    } cases[] = {
        { { 0, 0, 0, 0 }, 0 },
        { { 2, 1, 1, 3 }, 1 },
        { { 3, 2, 1, 0 }, 3 },
        { { 1, 1, 0, 0 }, 2 },
        { { 5 }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.counts));
        EXPECT_EQ(c.chosen, AsyncTaskPool::chooseWorker(c.counts));
    }
}

// A worker busy with a long task and an empty queue counts as idle, so the next
// entry waits behind that task even though the other workers sleep.
TEST_F(AsyncTaskPoolTest, SubmissionsFollowQueuedCountsNotBusyWorkers)
{
    createWithWorkers(4);
    Gate gate;
    Counter started;
    Counter completed;
    auto blocker = [&] {
        started.add();
        gate.wait();
    };
    auto queued = [] {};
    auto complete = [&] { completed.add(); };

    using Counts = std::vector<size_t>;
    AsyncTaskPool::submit(blocker, complete);
    // Until the worker has taken the blocker off its queue it would still be counted as pending,
    // and the comparison below would depend on timing.
    started.waitFor(1);
    EXPECT_EQ((Counts { 0, 0, 0, 0 }), AsyncTaskPool::pendingCounts());
    AsyncTaskPool::submit(queued, complete);
    EXPECT_EQ((Counts { 1, 0, 0, 0 }), AsyncTaskPool::pendingCounts()) << "went behind the busy first worker";

    // With counts { 1, 0, 0, 0 } the blocker goes to worker 1, the first empty one. Once it has
    // started that queue is empty again, so the next entry lands behind it and gives { 1, 1, 0, 0
    // }; workers 2 and 3 follow in the same way.
    for (int worker = 1; worker < 4; ++worker) {
        AsyncTaskPool::submit(blocker, complete);
        started.waitFor(worker + 1);
        AsyncTaskPool::submit(queued, complete);
    }
    EXPECT_EQ((Counts { 1, 1, 1, 1 }), AsyncTaskPool::pendingCounts());
    AsyncTaskPool::submit(queued, complete);
    EXPECT_EQ((Counts { 2, 1, 1, 1 }), AsyncTaskPool::pendingCounts()) << "ties go to the first worker";

    gate.open();
    // Four blockers and five short entries make nine completions. Waiting for all of them also
    // keeps the locals alive that the tasks refer to.
    drainUntil([&] { return completed.count() == 9; });
    EXPECT_EQ((Counts { 0, 0, 0, 0 }), AsyncTaskPool::pendingCounts());
}

TEST_F(AsyncTaskPoolTest, TasksRunOnWorkersAndCompletionsOnTheMainThread)
{
    createWithWorkers(4);
    const auto mainThread = std::this_thread::get_id();
    constexpr int count = 64;
    // Atomic because workers would increment it; the plain counters below belong to the
    // completions, which are expected on this thread.
    std::atomic<int> tasksOnMain { 0 };
    int completionsOffMain = 0;
    int completions = 0;
    int sharedStillHeldByTask = 0;
    for (int i = 0; i < count; ++i) {
        // Held at first by this variable, the task and the completion. The variable goes at the
        // end of the iteration and completions run later in drainUntil(), so a count of 1 there
        // means the task's copy is gone.
        auto shared = std::make_shared<int>(i);
        AsyncTaskPool::submit(
            [&, shared] {
                if (std::this_thread::get_id() == mainThread)
                    ++tasksOnMain;
            },
            [&, shared] {
                if (std::this_thread::get_id() != mainThread)
                    ++completionsOffMain;
                // The task's captures died on its worker before this was posted.
                if (shared.use_count() != 1)
                    ++sharedStillHeldByTask;
                ++completions;
            });
    }
    drainUntil([&] { return completions == count; });
    EXPECT_EQ(0, tasksOnMain.load());
    EXPECT_EQ(0, completionsOffMain);
    EXPECT_EQ(0, sharedStillHeldByTask);
}

TEST_F(AsyncTaskPoolTest, TaskWithoutCompletionPostsNothing)
{
    createWithWorkers(1);
    Counter ran;
    AsyncTaskPool::submit([&] { ran.add(); });
    ran.waitFor(1);
    // The one worker runs entries in order, so once this completion arrives the
    // first entry has finished too and posted nothing.
    bool second = false;
    int callbacks = 0;
    AsyncTaskPool::submit([] {}, [&] { second = true; });
    drainUntil([&] { return second; });
    AsyncTaskPool::postToMainThread([&] { ++callbacks; });
    AsyncTaskPool::runMainThreadCallbacks();
    EXPECT_EQ(1, callbacks);
}

TEST_F(AsyncTaskPoolTest, ThrowingTaskDoesNotStopItsWorker)
{
    createWithWorkers(1);
    bool done = false;
    AsyncTaskPool::submit([] { throw std::runtime_error("bad task"); });
    // There is a single worker, so this entry can complete only if the thread survived the
    // exception before it. An exception that left the thread function would end the process.
    AsyncTaskPool::submit([] {}, [&] { done = true; });
    drainUntil([&] { return done; });
}

TEST_F(AsyncTaskPoolTest, WorkWithoutPoolOrWorkersIsDroppedUnrun)
{
    // Each closure below holds a copy, so a count of 1 shows that they were destroyed and not
    // merely left unrun.
    auto token = std::make_shared<int>(0);
    bool ran = false;
    AsyncTaskPool::submit([&ran, token] { ran = true; }, [&ran, token] { ran = true; });
    AsyncTaskPool::postToMainThread([&ran, token] { ran = true; });
    EXPECT_EQ(1, token.use_count()) << "dropped work must be destroyed, not kept";

    ASSERT_TRUE(AsyncTaskPool::create());
    // Now there is a pool but no worker to take the entry. Neither the task nor its completion may
    // run, which the drain that follows confirms.
    AsyncTaskPool::submit([&ran, token] { ran = true; }, [&ran, token] { ran = true; });
    AsyncTaskPool::runMainThreadCallbacks();
    EXPECT_FALSE(ran);
    EXPECT_EQ(1, token.use_count());
}

TEST_F(AsyncTaskPoolTest, DrainBudgetIsCheckedBetweenBatches)
{
    // The budget is inclusive: after exactly 16000 us another batch is still taken, after 16001 us
    // it is not.
    struct {
        int64_t firstBatchTakes;
        bool secondBatchRunsNow;
    } cases[] = {
        { 0, true },
        { 16000, true },
        { 16001, false },
        { 50000, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first batch takes " << c.firstBatchTakes << " us");
        // From the second case on this succeeds while the pool of the previous case still exists.
        ASSERT_TRUE(AsyncTaskPool::create());
        // Starts away from zero so that elapsed time is tested, not the clock's reading: in the
        // 16000 case the clock shows 17000 at the check and the next batch still runs.
        int64_t now = 1000;
        std::vector<char> ran;
        // The first batch holds a and b. Since c is posted while that batch runs, it belongs to
        // the next one, whereas b runs even if a has used up the whole budget.
        AsyncTaskPool::postToMainThread([&] {
            ran.push_back('a');
            now += c.firstBatchTakes;
            AsyncTaskPool::postToMainThread([&] { ran.push_back('c'); });
        });
        AsyncTaskPool::postToMainThread([&] { ran.push_back('b'); });

        AsyncTaskPool::runMainThreadCallbacks([&] { return now; });
        const std::vector<char> firstCall
            = c.secondBatchRunsNow ? std::vector<char> { 'a', 'b', 'c' } : std::vector<char> { 'a', 'b' };
        EXPECT_EQ(firstCall, ran) << "a taken batch always runs to its end";

        AsyncTaskPool::runMainThreadCallbacks([&] { return now; });
        EXPECT_EQ((std::vector<char> { 'a', 'b', 'c' }), ran) << "the rest runs at the next tick";
    }
}

TEST_F(AsyncTaskPoolTest, DrainKeepsTakingBatchesWhileTimeRemains)
{
    ASSERT_TRUE(AsyncTaskPool::create());
    int64_t now = 0;
    int runs = 0;
    // Each callback takes 4 ms and posts the next: batches at 0, 4, 8, 12 and 16 ms
    // start within the budget; the one after 20 ms waits.
    std::function<void()> step = [&] {
        ++runs;
        now += 4000;
        AsyncTaskPool::postToMainThread(step);
    };
    AsyncTaskPool::postToMainThread(step);
    AsyncTaskPool::runMainThreadCallbacks([&] { return now; });
    // The fifth run has posted one more copy of step. The fixture's destroy() must drop it unrun,
    // because it refers to locals of this test that are gone by then.
    EXPECT_EQ(5, runs);
}

// Destroying the pool while a worker runs a long task waits for the task; the
// task's completion and every queued entry are dropped unrun, and nothing leaks.
TEST_F(AsyncTaskPoolTest, DestroyWithWorkInFlight)
{
    createWithWorkers(1);
    Gate gate;
    Counter started;
    std::atomic<bool> longTaskFinished { false };
    std::atomic<int> unexpectedRuns { 0 };
    auto token = std::make_shared<int>(0);
    // A default id equals that of no running thread, so the check below also fails if the
    // completion was not destroyed at all.
    std::thread::id unpostedCompletionDiedOn;

    AsyncTaskPool::submit(
        [&, token] {
            started.add();
            gate.wait();
            longTaskFinished = true;
        },
        [&, token, marker = std::make_shared<DeathThread>(unpostedCompletionDiedOn)] { ++unexpectedRuns; });
    started.waitFor(1);
    for (int i = 0; i < 3; ++i)
        AsyncTaskPool::submit([&, token] { ++unexpectedRuns; }, [&, token] { ++unexpectedRuns; });
    // The long task has left the queue, so just the three entries behind it are counted.
    ASSERT_EQ((std::vector<size_t> { 3 }), AsyncTaskPool::pendingCounts());

    // The queue is emptied in the same step that marks the worker as stopping;
    // only then may the running task end, while destroy() waits for it.
    std::thread watcher([&gate] {
        // The stopping worker has to stay listed with a count of 0 while destroy() waits; an empty
        // list would not equal { 0 } and this loop would go on.
        while (AsyncTaskPool::pendingCounts() != std::vector<size_t> { 0 })
            std::this_thread::yield();
        gate.open();
    });
    // Blocks until the long task ends, which is why the gate has to be opened from another thread.
    AsyncTaskPool::destroy();
    watcher.join();

    EXPECT_TRUE(longTaskFinished) << "destroy() waits for the running task";
    // Its captures may hold script objects, which only the main thread touches.
    EXPECT_EQ(std::this_thread::get_id(), unpostedCompletionDiedOn)
        << "the running task's completion died on the thread that destroyed the pool";
    EXPECT_FALSE(AsyncTaskPool::exists());
    // Drained once without a pool and once in a fresh one, so a callback left over from the old
    // pool would show up in either place.
    AsyncTaskPool::runMainThreadCallbacks();
    ASSERT_TRUE(AsyncTaskPool::create());
    AsyncTaskPool::runMainThreadCallbacks();
    EXPECT_EQ(0, unexpectedRuns.load());
    EXPECT_EQ(1, token.use_count()) << "every dropped entry was destroyed";
}

// Transfer threads post whenever their transfers end, also while the context
// stops or reloads: such a post must land in a live list or be dropped.
TEST_F(AsyncTaskPoolTest, PostsRacingDestroyAndCreateAreHarmless)
{
    auto token = std::make_shared<int>(0);
    std::atomic<bool> stop { false };
    std::atomic<int> posted { 0 };
    int ran = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        // The thread's own closure holds a token too; it is released when the thread ends, before
        // join() returns.
        posters.emplace_back([&, token] {
            while (!stop) {
                // A plain int is enough for ran, since the callbacks run inside
                // runMainThreadCallbacks() on the test thread.
                AsyncTaskPool::postToMainThread([&ran, token] { ++ran; });
                ++posted;
            }
        });
    }
    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_TRUE(AsyncTaskPool::create());
        AsyncTaskPool::addWorker(owner);
        AsyncTaskPool::runMainThreadCallbacks();
        AsyncTaskPool::destroy();
    }
    stop = true;
    for (auto& poster : posters)
        poster.join();
    AsyncTaskPool::destroy();
    // Posts that met no pool, or were still waiting when theirs was destroyed, did not run, so ran
    // may be smaller. The posters count after posting, so the totals can be compared only once
    // they are joined.
    EXPECT_LE(ran, posted.load());
    EXPECT_EQ(1, token.use_count()) << "every unrun callback was destroyed";
}

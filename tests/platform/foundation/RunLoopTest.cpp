/*
 * Checks in which order, on which thread and how often a run loop runs its queued blocks and
 * timers, and when it lets go of what they hold. Timer tests give the loop a ManualClock: advance
 * moves the time, and the runOnce or runUntilIdle that follows fires what is due. Tests with other
 * threads use the loop's default clock. Callbacks record into locals captured by reference, so the
 * order of declarations and resets matters.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ManualClock.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace vorel;

TEST(RunLoop, MainQueueKeepsEachPostersOrderAndRunsOnTheLoopThread)
{
    RunLoop loop;
    auto mainQueue = DispatchQueue::createOnRunLoop(loop, "test.main");
    constexpr int posters = 4;
    constexpr int blocksEach = 500;
    struct Entry {
        int poster;
        int sequence;
        std::thread::id thread;
    };
    std::vector<Entry> ran; // touched only on the loop's thread

    std::vector<std::thread> threads;
    for (int poster = 0; poster < posters; ++poster) {
        threads.emplace_back([&, poster] {
            for (int i = 0; i < blocksEach; ++i)
                mainQueue->async([&, poster, i] { ran.push_back({ poster, i, std::this_thread::get_id() }); });
        });
    }
    // The loop runs while the posters post, sleeping whenever it catches up.
    const bool finished = loop.runUntil([&] { return ran.size() == posters * blocksEach; }, 60);
    // Joined before the assertion: a failed ASSERT_TRUE returns from the test, and destroying a
    // thread that is still joinable ends the process.
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(finished);

    std::vector<int> next(posters, 0);
    for (const auto& entry : ran) {
        EXPECT_EQ(entry.thread, std::this_thread::get_id());
        EXPECT_EQ(entry.sequence, next[entry.poster]) << "poster " << entry.poster;
        // Taken from the entry seen, not counted up, so one gap is reported once: sequences 0, 1,
        // 3, 4 fail at 3 (2 expected) and pass again at 4. Entries of different posters may
        // interleave freely.
        next[entry.poster] = entry.sequence + 1;
    }
}

TEST(RunLoop, BlocksQueuedDuringAnIterationWaitForTheNext)
{
    RunLoop loop;
    std::string order;
    loop.perform([&] {
        order += 'a';
        // Queued while the first iteration is already running, so it is left for the second
        // runOnce. A block that keeps posting itself therefore cannot keep one iteration from
        // ending.
        loop.perform([&] { order += 'c'; });
    });
    loop.perform([&] { order += 'b'; });

    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(order, "ab");
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(order, "abc");
    EXPECT_FALSE(loop.runOnce());
}

TEST(RunLoop, BlocksRunBeforeTimersAndTimersRunEarliestFirst)
{
    ManualClock clock;
    RunLoop loop(clock);
    std::string order;
    // Made first but due second: order of creation alone would give L, E, M. Due time decides, 1
    // before 2, and creation breaks the tie at 2. The handles are kept because destroying one
    // cancels its timer.
    auto late = loop.scheduleTimer(2, 0, [&] { order += 'L'; });
    auto early = loop.scheduleTimer(1, 0, [&] { order += 'E'; });
    auto sameTimeFirst = loop.scheduleTimer(2, 0, [&] { order += 'M'; });
    loop.perform([&] { order += 'b'; });

    loop.runUntilIdle();
    EXPECT_EQ(order, "b") << "no timer is due before the clock moves";

    clock.advance(5);
    loop.perform([&] { order += 'c'; });
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(order, "bcELM") << "timers due at the same time fire in the order they were made";
    EXPECT_FALSE(loop.runOnce()) << "one-shot timers fire once";
}

TEST(RunLoop, RepeatingTimerKeepsItsPhaseAndSkipsMissedFirings)
{
    ManualClock clock;
    RunLoop loop(clock);
    std::vector<double> firedAt;
    auto timer = loop.scheduleTimer(0.5, 0.5, [&] { firedAt.push_back(clock.now()); });

    // Each firings value is the running total. The advances are sums of powers of two, so the
    // clock meets due times such as 0.5 and 3.5 exactly.
    struct {
        double advance;
        size_t firings;
    } steps[] = {
        { 0.25, 0 }, // 0.25: not due
        { 0.25, 1 }, // 0.5: due
        { 0.5, 2 }, // 1.0: due
        { 2.25, 3 }, // 3.25: four firings missed, one runs
        { 0.125, 3 }, // 3.375: next one is at 3.5, not 3.75
        { 0.125, 4 }, // 3.5
    };
    for (const auto& step : steps) {
        clock.advance(step.advance);
        SCOPED_TRACE(testing::Message() << "at " << clock.now());
        loop.runUntilIdle();
        EXPECT_EQ(firedAt.size(), step.firings);
    }

    timer->invalidate();
    clock.advance(10);
    loop.runUntilIdle();
    EXPECT_EQ(firedAt.size(), 4u);
}

TEST(RunLoop, TimerStopsWhenInvalidatedOrDestroyed)
{
    ManualClock clock;
    RunLoop loop(clock);
    int selfStopping = 0;
    int destroyed = 0;
    // Declared ahead of its assignment so that the callback can capture it by reference; the
    // callback first runs in runUntilIdle, when the handle is set.
    std::unique_ptr<RunLoop::Timer> first;
    first = loop.scheduleTimer(1, 1, [&] {
        ++selfStopping;
        first->invalidate();
    });
    auto second = loop.scheduleTimer(1, 1, [&] { ++destroyed; });
    // A block that runs first in the iteration destroys the second timer.
    clock.advance(1);
    loop.perform([&] { second = nullptr; });
    loop.runUntilIdle();
    clock.advance(1);
    loop.runUntilIdle();

    EXPECT_EQ(selfStopping, 1);
    EXPECT_EQ(destroyed, 0);
}

TEST(RunLoop, TimerInvalidatedEarlierInThePassItIsDueInDoesNotFire)
{
    // Both timers are due at 1 and first was made first, so victim is invalidated when it is
    // already due. Interval 0 covers a one-shot victim; with 1, the second advance would show a
    // repeating one that was put back on the schedule.
    for (const double interval : { 0.0, 1.0 }) {
        SCOPED_TRACE(testing::Message() << "interval " << interval);
        ManualClock clock;
        RunLoop loop(clock);
        int fired = 0;
        std::unique_ptr<RunLoop::Timer> victim;
        auto first = loop.scheduleTimer(1, 0, [&] { victim->invalidate(); });
        victim = loop.scheduleTimer(1, interval, [&] { ++fired; });
        clock.advance(1);
        loop.runUntilIdle();
        clock.advance(1);
        loop.runUntilIdle();
        EXPECT_EQ(fired, 0);
    }
}

// What a callback or block holds goes with it: the loop lets go of a timer's
// callback once the timer stops or the loop goes, even when the callback
// owns the timer itself (its destructor then invalidates the timer).
TEST(RunLoop, ReleasesWhatItsTimersAndBlocksOwn)
{
    struct Owned {
        std::unique_ptr<RunLoop::Timer> timer;
    };
    enum class Event { Fires, Invalidated, LoopGoes };
    struct Case {
        const char* name;
        double interval;
        bool ownsItsTimer;
        Event event;
    };
    const Case cases[] = {
        { "one-shot timer that fired", 0, true, Event::Fires },
        { "repeating timer invalidated", 1, false, Event::Invalidated },
        { "repeating timer owning itself, loop gone", 1, true, Event::LoopGoes },
        { "one-shot timer owning itself, loop gone before it fired", 0, true, Event::LoopGoes },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        auto loop = std::make_unique<RunLoop>(clock);
        auto owned = std::make_shared<Owned>();
        std::weak_ptr<Owned> watch = owned;
        auto timer = loop->scheduleTimer(1, c.interval, [owned] {});
        auto block = std::make_shared<int>(0);
        std::weak_ptr<int> blockWatch = block;
        loop->perform([block] {});
        block.reset();
        // From here the callback's copy is the one strong reference to Owned, so watch expires
        // when the loop drops the callback.
        owned.reset();
        RunLoop::Timer* handle = timer.get();
        if (c.ownsItsTimer)
            watch.lock()->timer = std::move(timer);
        switch (c.event) {
        case Event::Fires:
            clock.advance(1);
            loop->runUntilIdle();
            break;
        case Event::Invalidated:
            handle->invalidate();
            break;
        case Event::LoopGoes:
            loop.reset();
            break;
        }
        // In the first two cases the loop still exists here, so the callback must have gone when
        // its timer stopped, not with the loop.
        EXPECT_TRUE(watch.expired());
        if (!c.ownsItsTimer)
            timer.reset();
        loop.reset();
        EXPECT_TRUE(blockWatch.expired()) << "a block not run goes with the loop";
    }
}

TEST(RunLoop, ATimerMayOutliveItsLoop)
{
    ManualClock clock;
    auto loop = std::make_unique<RunLoop>(clock);
    int fired = 0;
    auto timer = loop->scheduleTimer(1, 1, [&] { ++fired; });
    loop.reset();
    timer->invalidate();
    timer.reset();
    EXPECT_EQ(fired, 0);
}

TEST(RunLoop, RunUntilWakesForBlocksFromOtherThreadsAndTimesOut)
{
    RunLoop loop;
    bool flag = false;
    // The thread only posts; the write to flag happens in the block, on the thread that also
    // evaluates the predicate, so flag needs no lock.
    std::thread poster([&] { loop.perform([&] { flag = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return flag; }, 60));
    poster.join();

    EXPECT_FALSE(loop.runUntil([] { return false; }, 0.01));
    EXPECT_FALSE(loop.runUntil([] { return false; }, -1)) << "a negative time-out returns at once";
}

TEST(RunLoop, RunReturnsAfterStop)
{
    RunLoop loop;
    int ran = 0;
    std::thread stopper([&] {
        loop.perform([&] { ++ran; });
        loop.perform([&] { loop.stop(); });
    });
    loop.run();
    stopper.join();
    EXPECT_EQ(ran, 1);

    // This early stop is used up by the next run. If it stayed set, the run after that would
    // return before its block and ran would stay 1.
    loop.stop();
    loop.run(); // returns at once: stop() before run()
    loop.perform([&] {
        ++ran;
        loop.stop();
    });
    loop.run();
    EXPECT_EQ(ran, 2);
}

TEST(RunLoop, MainQueueRunsOnTheMainRunLoop)
{
    bool ran = false;
    DispatchQueue::main().async([&] { ran = true; });
    EXPECT_FALSE(ran);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(ran);
}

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
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(finished);

    std::vector<int> next(posters, 0);
    for (const auto& entry : ran) {
        EXPECT_EQ(entry.thread, std::this_thread::get_id());
        EXPECT_EQ(entry.sequence, next[entry.poster]) << "poster " << entry.poster;
        next[entry.poster] = entry.sequence + 1;
    }
}

TEST(RunLoop, BlocksQueuedDuringAnIterationWaitForTheNext)
{
    RunLoop loop;
    std::string order;
    loop.perform([&] {
        order += 'a';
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

TEST(RunLoop, RunUntilWakesForBlocksFromOtherThreadsAndTimesOut)
{
    RunLoop loop;
    bool flag = false;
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

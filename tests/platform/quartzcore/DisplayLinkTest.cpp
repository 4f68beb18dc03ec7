/*
 * Moves time by hand, through step on a manual link or through a ManualClock and run loop on a
 * timer-driven one, and compares the timestamps the callbacks receive. start installs the
 * callback, stop ends the calls, and a frame interval of N lets through one refresh in N.
 */
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/quartzcore/ManualDisplayLink.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vorel;

TEST(DisplayLink, ManualLinkFiresOnEveryNthStep)
{
    // Intervals 0 and -4 read back as 1 and behave like it. With 3, six steps give calls at the
    // third and sixth: 0.75 and 1.5.
    struct {
        int frameInterval;
        int expectedInterval;
        std::vector<double> expectedTimestamps; // after six steps of 0.25 s
    } cases[] = {
        { 1, 1, { 0.25, 0.5, 0.75, 1.0, 1.25, 1.5 } },
        { 2, 2, { 0.5, 1.0, 1.5 } },
        { 3, 3, { 0.75, 1.5 } },
        { 0, 1, { 0.25, 0.5, 0.75, 1.0, 1.25, 1.5 } },
        { -4, 1, { 0.25, 0.5, 0.75, 1.0, 1.25, 1.5 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame interval " << c.frameInterval);
        auto link = DisplayLink::createManual();
        std::vector<double> timestamps;
        link->setFrameInterval(c.frameInterval);
        EXPECT_EQ(link->frameInterval(), c.expectedInterval);
        link->start([&](double timestamp) { timestamps.push_back(timestamp); });
        for (int i = 0; i < 6; ++i)
            link->step(0.25);
        EXPECT_EQ(timestamps, c.expectedTimestamps);
    }
}

TEST(DisplayLink, ManualLinkDoesNothingWhileStopped)
{
    auto link = DisplayLink::createManual();
    int frames = 0;
    link->step(1);
    EXPECT_FALSE(link->isRunning());
    link->start([&](double) { ++frames; });
    EXPECT_TRUE(link->isRunning());
    link->step(1);
    link->stop();
    link->step(1);
    link->step(-5); // time never goes back
    EXPECT_EQ(frames, 1);
    // Time runs on while the link is stopped: three steps of 1 make 3, and the step of -5 adds
    // nothing.
    EXPECT_EQ(link->time(), 3);
}

TEST(DisplayLink, CallbackMayStopOrReplaceTheLink)
{
    auto link = DisplayLink::createManual();
    std::vector<int> calls;
    link->start([&](double) {
        calls.push_back(1);
        // Replaces the callback that is still running. The new one waits for the second step and
        // stops the link there, so the last two steps call nothing.
        link->start([&](double) {
            calls.push_back(2);
            link->stop();
        });
    });
    for (int i = 0; i < 4; ++i)
        link->step(0.5);
    EXPECT_EQ(calls, (std::vector<int> { 1, 2 }));
    EXPECT_FALSE(link->isRunning());
}

TEST(DisplayLink, SteadyTimerLinkFiresFromTheRunLoop)
{
    ManualClock clock;
    RunLoop loop(clock);
    // 64 Hz keeps every period exact in binary floating point.
    auto link = DisplayLink::createSteadyTimer(loop, 64);
    std::vector<double> timestamps;
    link->start([&](double timestamp) { timestamps.push_back(timestamp * 64); });

    struct {
        double refreshes; // the clock moves by this many periods
        int frameInterval;
        std::vector<double> expected; // every timestamp so far, in periods
    } steps[] = {
        { 0.5, 1, {} },
        { 0.5, 1, { 1 } },
        { 1, 1, { 1, 2 } },
        { 5, 1, { 1, 2, 7 } }, // a run loop that falls behind skips refreshes
        { 1, 2, { 1, 2, 7 } }, // a new interval counts afresh from here
        { 1, 2, { 1, 2, 7, 9 } },
        { 2, 2, { 1, 2, 7, 9 } }, // the skipped refresh 10 does not count
        { 1, 2, { 1, 2, 7, 9, 12 } },
    };
    for (const auto& step : steps) {
        // Setting the same interval again must keep the count. With 2 set at refresh 7, refresh 8
        // counts one and 9 fires; if each call restarted the count, 9 would count one again and
        // not fire.
        link->setFrameInterval(step.frameInterval);
        clock.advance(step.refreshes / 64);
        SCOPED_TRACE(testing::Message() << "at refresh " << clock.now() * 64);
        loop.runUntilIdle();
        EXPECT_EQ(timestamps, step.expected);
    }

    link->stop();
    clock.advance(1);
    loop.runUntilIdle();
    EXPECT_EQ(timestamps.size(), 5u);
}

#include "platform/quartzcore/ScreenRefresh.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace vorel;

// Links started at different moments fire in the same refreshes with the same
// timestamp, also while the run loop falls behind and skips refreshes: a
// frame count on one link is a frame count on the other.
TEST(ScreenRefresh, LinksStartedApartFireInTheSameRefreshes)
{
    ManualClock clock;
    RunLoop loop(clock);
    // 64 Hz keeps every period exact in binary floating point.
    ScreenRefresh refresh(loop, 64);
    auto first = refresh.createDisplayLink();
    auto second = refresh.createDisplayLink();
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    first->start([&](double timestamp) { firstTimes.push_back(timestamp * 64); });
    clock.advance(1.5 / 64);
    loop.runUntilIdle();
    // Half a period in: a timer of its own would fire half a period apart.
    second->start([&](double timestamp) { secondTimes.push_back(timestamp * 64); });
    for (const double periods : { 0.25, 0.5, 3.75, 0.25, 1.0, 2.5, 0.5 }) {
        clock.advance(periods / 64);
        loop.runUntilIdle();
    }
    EXPECT_EQ(firstTimes, (std::vector<double> { 1.5, 2.25, 6, 7.25, 9.75, 10.25 }));
    EXPECT_EQ(secondTimes, (std::vector<double> { 2.25, 6, 7.25, 9.75, 10.25 }));
}

// In a refresh the WithFrames links fire first, in the order they started,
// then the AfterFrames ones, whenever they were made or started.
TEST(ScreenRefresh, AfterFramesLinksSeeTheRefreshesFrames)
{
    ManualClock clock;
    RunLoop loop(clock);
    ScreenRefresh refresh(loop, 64);
    std::vector<std::string> calls;
    auto counter = refresh.createDisplayLink(ScreenRefresh::Order::AfterFrames);
    counter->start([&](double) { calls.push_back("counter"); });
    auto game = refresh.createDisplayLink();
    auto sound = refresh.createDisplayLink();
    sound->start([&](double) { calls.push_back("sound"); });
    game->start([&](double) { calls.push_back("game"); });
    clock.advance(1.0 / 64);
    loop.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string> { "sound", "game", "counter" }));
}

// A callback may stop or destroy another link of the same refresh (it is not
// called after), and destroy the refresh itself: its links never fire again.
TEST(ScreenRefresh, CallbacksMayEndLinksAndTheRefresh)
{
    ManualClock clock;
    RunLoop loop(clock);
    auto refresh = std::make_unique<ScreenRefresh>(loop, 64);
    std::vector<std::string> calls;
    auto stopped = refresh->createDisplayLink(ScreenRefresh::Order::AfterFrames);
    auto destroyed = refresh->createDisplayLink();
    auto ender = refresh->createDisplayLink();
    auto survivor = refresh->createDisplayLink(ScreenRefresh::Order::AfterFrames);
    ender->start([&](double) {
        calls.push_back("ender");
        stopped->stop();
        destroyed = nullptr;
    });
    destroyed->start([&](double) { calls.push_back("destroyed"); });
    stopped->start([&](double) { calls.push_back("stopped"); });
    survivor->start([&](double) {
        calls.push_back("survivor");
        refresh = nullptr;
    });
    clock.advance(1.0 / 64);
    loop.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string> { "ender", "survivor" }));

    calls.clear();
    ender->start([&](double) { calls.push_back("ender"); });
    clock.advance(2.0 / 64);
    loop.runUntilIdle();
    EXPECT_TRUE(calls.empty());
}

// A link started in a refresh first fires in the next one, also when it is
// made in place of a link destroyed in that refresh (the allocator then
// tends to give it the same address).
TEST(ScreenRefresh, ALinkMadeInARefreshInPlaceOfAnEndedOneWaitsForTheNext)
{
    ManualClock clock;
    RunLoop loop(clock);
    ScreenRefresh refresh(loop, 64);
    std::vector<std::string> calls;
    auto replaced = refresh.createDisplayLink();
    auto replacer = refresh.createDisplayLink();
    bool replace = true;
    replacer->start([&](double) {
        calls.push_back("replacer");
        if (!std::exchange(replace, false))
            return;
        replaced = nullptr;
        auto replacement = refresh.createDisplayLink();
        replacement->start([&](double) { calls.push_back("replacement"); });
        replaced = std::move(replacement);
    });
    replaced->start([&](double) { calls.push_back("replaced"); });
    clock.advance(1.0 / 64);
    loop.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string> { "replacer" }));
    clock.advance(1.0 / 64);
    loop.runUntilIdle();
    EXPECT_EQ(calls, (std::vector<std::string> { "replacer", "replacer", "replacement" }));
}

// The rate applies to running links at once; a rate that is no rate is 60.
TEST(ScreenRefresh, RateChangesReachRunningLinks)
{
    ManualClock clock;
    RunLoop loop(clock);
    ScreenRefresh refresh(loop, 64);
    int frames = 0;
    auto link = refresh.createDisplayLink();
    link->start([&](double) { ++frames; });
    refresh.setRefreshRate(16);
    clock.advance(1.0 / 32);
    loop.runUntilIdle();
    EXPECT_EQ(frames, 0);
    clock.advance(1.0 / 32);
    loop.runUntilIdle();
    EXPECT_EQ(frames, 1);

    for (const double rate : { 0.0, -1.0, std::nan("") }) {
        refresh.setRefreshRate(rate);
        EXPECT_EQ(refresh.refreshRate(), 60) << rate;
    }
}

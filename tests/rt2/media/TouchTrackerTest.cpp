// The touch tracker: slots and script ids, taps, the move budget, cancels and
// the conversion to game units.
#include "rt2/media/TouchTracker.h"
#include "platform/foundation/ManualClock.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vorel {
namespace {

struct Touch {
    int64_t id;
    float x;
    float y;
    double time;
};

TouchBatch batchOf(std::initializer_list<Touch> touches)
{
    TouchBatch batch;
    for (const Touch& touch : touches)
        batch.add(touch.id, touch.x, touch.y, touch.time);
    return batch;
}

class TouchTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { tracker.init(); }

    // "begin 0@1,2" or "move 0@1,2 1@3,4"; each handler takes `handlerMs` of the clock.
    void record(int32_t type, int32_t count, const int64_t* ids, const float* xs, const float* ys)
    {
        static const char* names[] = { "begin", "end", "move", "cancel", "tap" };
        std::ostringstream text;
        text << names[type];
        for (int32_t i = 0; i < count; ++i)
            text << ' ' << ids[i] << '@' << xs[i] << ',' << ys[i];
        events.push_back(text.str());
        clock->advance(handlerMs / 1000);
    }

    std::vector<std::string> events;
    double handlerMs { 0 };
    float pixelRatio { 1 };
    std::shared_ptr<ManualClock> clock { std::make_shared<ManualClock>() };
    TouchTracker tracker { [this](int32_t type, int32_t count, const int64_t* ids, const float* xs, const float* ys) {
                              record(type, count, ids, xs, ys);
                          },
        [this] { return pixelRatio; }, clock };
};

using Events = std::vector<std::string>;

TEST_F(TouchTrackerTest, TapNeedsAShortSmallLoneTouch)
{
    struct Row {
        const char* name;
        double endTime;
        float endX;
        bool tap;
    };
    const Row rows[] = {
        { "quick and still", 100.49, 9, true },
        { "held half a second", 100.5, 0, false },
        { "spans ten units", 100.1, 10, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tracker.init();
        events.clear();
        tracker.began(batchOf({ { 77, 0, 0, 100 } }));
        tracker.ended(batchOf({ { 77, row.endX, 0, row.endTime } }));
        Events expected { "begin 0@0,0", "end 0@" + std::to_string(int(row.endX)) + ",0" };
        if (row.tap)
            expected.push_back("tap 0@" + std::to_string(int(row.endX)) + ",0");
        EXPECT_EQ(expected, events);
    }
}

TEST_F(TouchTrackerTest, MovesWidenTheTapBox)
{
    tracker.began(batchOf({ { 5, 0, 0, 1 } }));
    tracker.moved(batchOf({ { 5, 12, 0, 1.1 } }));
    tracker.moved(batchOf({ { 5, 1, 0, 1.2 } }));
    tracker.ended(batchOf({ { 5, 1, 0, 1.3 } }));
    EXPECT_EQ((Events { "begin 0@0,0", "move 0@12,0", "move 0@1,0", "end 0@1,0" }), events)
        << "the finger wandered 12 units away and came back: no tap";
}

TEST_F(TouchTrackerTest, TwoFingersDownTogetherMakeNoTap)
{
    tracker.began(batchOf({ { 1, 0, 0, 0 }, { 2, 50, 50, 0 } }));
    tracker.ended(batchOf({ { 1, 0, 0, 0.1 } }));
    tracker.ended(batchOf({ { 2, 50, 50, 0.1 } }));
    EXPECT_EQ((Events { "begin 0@0,0", "begin 1@50,50", "end 0@0,0", "end 1@50,50" }), events);
}

TEST_F(TouchTrackerTest, ScriptIdsAreReusedSlotIndices)
{
    tracker.began(batchOf({ { 1000, 1, 1, 0 } }));
    tracker.began(batchOf({ { 2000, 2, 2, 0 } }));
    tracker.ended(batchOf({ { 1000, 1, 1, 0.1 } }));
    tracker.began(batchOf({ { 3000, 3, 3, 0.2 } }));
    tracker.began(batchOf({ { 4000, 4, 4, 0.2 } }));
    EXPECT_EQ((Events { "begin 0@1,1", "begin 1@2,2", "end 0@1,1", "begin 0@3,3", "begin 2@4,4" }), events);
}

TEST_F(TouchTrackerTest, TinyMoveIsDroppedButStillWidensTheBox)
{
    tracker.began(batchOf({ { 1, 0, 0, 0 } }));
    // Each step is below 0.01 in both axes.
    tracker.moved(batchOf({ { 1, 0.009f, 0.005f, 0.01 } }));
    tracker.moved(batchOf({ { 1, 0.009f, 0.005f, 0.01 } }));
    EXPECT_EQ((Events { "begin 0@0,0" }), events);

    // A tiny move still counts towards the tap box: 9.995 + 0.009 reaches past 10 units.
    tracker.init();
    events.clear();
    tracker.began(batchOf({ { 1, 0, 0, 0 } }));
    tracker.moved(batchOf({ { 1, 9.995f, 0, 0.01 } }));
    tracker.moved(batchOf({ { 1, 10.004f, 0, 0.02 } }));
    tracker.ended(batchOf({ { 1, 1, 0, 0.03 } }));
    EXPECT_EQ((Events { "begin 0@0,0", "move 0@9.995,0", "end 0@1,0" }), events);
}

TEST_F(TouchTrackerTest, MoveOfAnUnknownFingerBegins)
{
    tracker.moved(batchOf({ { 9, 4, 5, 0 } }));
    tracker.moved(batchOf({ { 9, 6, 5, 0.1 } }));
    EXPECT_EQ((Events { "begin 0@4,5", "move 0@6,5" }), events);
}

TEST_F(TouchTrackerTest, EndOrCancelOfAnUnknownFingerIsIgnored)
{
    tracker.ended(batchOf({ { 9, 4, 5, 0 } }));
    tracker.cancelled(batchOf({ { 9, 4, 5, 0 } }));
    tracker.began(batchOf({ { 1, 0, 0, 0 } }));
    tracker.cancelled(batchOf({ { 1, 2, 3, 0.1 } }));
    tracker.ended(batchOf({ { 1, 2, 3, 0.1 } }));
    EXPECT_EQ((Events { "begin 0@0,0", "cancel 0@2,3" }), events);
}

TEST_F(TouchTrackerTest, MovesOfOneBatchGoOutTogether)
{
    tracker.began(batchOf({ { 1, 0, 0, 0 }, { 2, 10, 10, 0 }, { 3, 20, 20, 0 } }));
    events.clear();
    tracker.moved(batchOf({ { 1, 1, 0, 0.1 }, { 2, 10, 10, 0.1 }, { 3, 21, 20, 0.1 } }));
    EXPECT_EQ((Events { "move 0@1,0 2@21,20" }), events) << "the finger that stayed is left out";
}

TEST_F(TouchTrackerTest, MovesPastTheFrameBudgetWaitForTheFlush)
{
    tracker.began(batchOf({ { 1, 0, 0, 0 }, { 2, 100, 0, 0 } }));
    events.clear();
    handlerMs = 6;
    tracker.moved(batchOf({ { 1, 1, 0, 0.01 } }));
    tracker.moved(batchOf({ { 1, 2, 0, 0.02 } }));
    EXPECT_DOUBLE_EQ(-2, tracker.moveBudget());
    // The budget is spent: these are merged, only the last position of each finger survives.
    tracker.moved(batchOf({ { 1, 3, 0, 0.03 }, { 2, 101, 0, 0.03 } }));
    tracker.moved(batchOf({ { 1, 4, 0, 0.04 } }));
    EXPECT_EQ((Events { "move 0@1,0", "move 0@2,0" }), events);

    handlerMs = 1;
    tracker.flush();
    EXPECT_EQ((Events { "move 0@1,0", "move 0@2,0", "move 0@4,0 1@101,0" }), events);
    EXPECT_DOUBLE_EQ(9, tracker.moveBudget()) << "the flushed moves cost the new frame's budget";

    tracker.flush();
    EXPECT_EQ(3u, events.size()) << "nothing pending: no second move";
    tracker.moved(batchOf({ { 1, 5, 0, 0.05 } }));
    EXPECT_EQ("move 0@5,0", events.back()) << "a fresh frame sends moves at once again";
}

TEST_F(TouchTrackerTest, EndAfterDeferredMoveKeepsItsOwnPoint)
{
    tracker.began(batchOf({ { 1, 0, 0, 0 } }));
    handlerMs = 11;
    tracker.moved(batchOf({ { 1, 1, 0, 0.01 } }));
    tracker.moved(batchOf({ { 1, 2, 0, 0.02 } }));
    tracker.ended(batchOf({ { 1, 3, 0, 0.03 } }));
    tracker.flush();
    EXPECT_EQ((Events { "begin 0@0,0", "move 0@1,0", "end 0@3,0", "tap 0@3,0" }), events)
        << "a lifted finger has no pending move";
}

TEST_F(TouchTrackerTest, CancelAllSendsOneCancelPerLiveFinger)
{
    tracker.began(batchOf({ { 1, 0, 0, 0 }, { 2, 5, 5, 0 }, { 3, 9, 9, 0 } }));
    tracker.ended(batchOf({ { 2, 5, 5, 0.1 } }));
    tracker.moved(batchOf({ { 3, 8, 7, 0.1 } }));
    events.clear();
    tracker.cancelAll();
    EXPECT_EQ((Events { "cancel 0@0,0", "cancel 2@8,7" }), events);
    tracker.began(batchOf({ { 4, 1, 1, 0.2 } }));
    tracker.ended(batchOf({ { 4, 1, 1, 0.3 } }));
    EXPECT_EQ((Events { "cancel 0@0,0", "cancel 2@8,7", "begin 0@1,1", "end 0@1,1", "tap 0@1,1" }), events)
        << "after the cancels one finger alone taps again";
}

TEST_F(TouchTrackerTest, PositionsAreInGameUnits)
{
    struct Row {
        float ratio;
        const char* expected;
    };
    const Row rows[] = {
        { 2, "begin 0@50,20" },
        { 0, "begin 0@100,40" }, // unset ratio: pixels stay as they are
        { -1, "begin 0@100,40" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ratio);
        pixelRatio = row.ratio;
        tracker.init();
        events.clear();
        tracker.began(batchOf({ { 1, 100, 40, 0 } }));
        EXPECT_EQ((Events { row.expected }), events);
    }
}

TEST_F(TouchTrackerTest, NothingHappensBeforeInit)
{
    TouchTracker idle([this](int32_t type, int32_t count, const int64_t* ids, const float* xs,
                          const float* ys) { record(type, count, ids, xs, ys); },
        nullptr, clock);
    idle.began(batchOf({ { 1, 0, 0, 0 } }));
    idle.moved(batchOf({ { 1, 1, 0, 0 } }));
    idle.ended(batchOf({ { 1, 1, 0, 0 } }));
    idle.cancelAll();
    EXPECT_TRUE(events.empty());
}

TEST_F(TouchTrackerTest, BatchOfElevenIsProcessedWhole)
{
    TouchBatch batch;
    for (int64_t i = 0; i < 11; ++i)
        batch.add(100 + i, float(i), 0, 0);
    ASSERT_EQ(11u, batch.count());
    tracker.began(batch);
    TouchBatch moved;
    for (int64_t i = 0; i < 11; ++i)
        moved.add(100 + i, float(i), 1, 0.1);
    tracker.moved(moved);
    ASSERT_EQ(12u, events.size());
    EXPECT_EQ("begin 10@10,0", events[10]);
    EXPECT_EQ("move 0@0,1 1@1,1 2@2,1 3@3,1 4@4,1 5@5,1 6@6,1 7@7,1 8@8,1 9@9,1 10@10,1", events[11]);
}

} // namespace
} // namespace vorel

/*
 * Tests the per-frame measurements: time arithmetic, the frame rate counter, the elapsed-time
 * clock and the low-memory state. Times and memory figures are mostly fed in by the tests, so the
 * results are exact and do not depend on the machine. The counter and the memory state both depend
 * on the order of calls, so their tests walk through sequences instead of single values.
 */
#include "rt2/base/FpsCounter.h"
#include "rt2/base/MemoryUsageInfo.h"
#include "rt2/base/Performance.h"
#include "rt2/base/TimeOfDay.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace vorel;

namespace {

TimeOfDay atMicroseconds(int64_t microseconds)
{
    return { microseconds / 1000000, int32_t(microseconds % 1000000) };
}

} // namespace

TEST(TimeOfDay, DifferenceBorrowsAndSumCarries)
{
    // Microseconds stay within 0 to 999999 and the seconds carry the sign. 100 - 200 borrows a
    // second and gives 999900, leaving 5 - 3 - 1 = 1; 3 - 5.5 is -2.5, held as -3 seconds plus
    // 500000.
    struct {
        TimeOfDay a, b, difference, sum;
    } cases[] = {
        { { 5, 200 }, { 3, 100 }, { 2, 100 }, { 8, 300 } },
        { { 5, 100 }, { 3, 200 }, { 1, 999900 }, { 8, 300 } },
        { { 1, 999999 }, { 0, 1 }, { 1, 999998 }, { 2, 0 } },
        { { 3, 0 }, { 5, 500000 }, { -3, 500000 }, { 8, 500000 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.seconds << "." << c.a.microseconds << " and " << c.b.seconds << "."
                                        << c.b.microseconds);
        const TimeOfDay difference = timevalDifference(c.a, c.b);
        EXPECT_EQ(c.difference.seconds, difference.seconds);
        EXPECT_EQ(c.difference.microseconds, difference.microseconds);
        const TimeOfDay sum = timevalSum(c.a, c.b);
        EXPECT_EQ(c.sum.seconds, sum.seconds);
        EXPECT_EQ(c.sum.microseconds, sum.microseconds);
    }
    EXPECT_DOUBLE_EQ(2.5, timevalSeconds({ 2, 500000 }));
}

TEST(FpsCounter, FirstTickAfterResetOnlyRecordsTheTime)
{
    FpsCounter counter;
    EXPECT_FALSE(counter.tickAt(atMicroseconds(1000000)));
    EXPECT_FALSE(counter.tickAt(atMicroseconds(1020000)));
    // Frames are counted as intervals, so two ticks make one frame.
    EXPECT_EQ(1, counter.frames());
    EXPECT_EQ(20000, counter.lastInterval().microseconds);

    counter.reset();
    EXPECT_FALSE(counter.tickAt(atMicroseconds(9000000)));
    EXPECT_EQ(0, counter.frames());
    EXPECT_EQ(20000, counter.lastInterval().microseconds) << "the last interval survives a reset";
}

TEST(FpsCounter, ComputesOncePerSecondAndReportsRoundedChanges)
{
    FpsCounter counter;
    int64_t now = 5000000;
    counter.tickAt(atMicroseconds(now));
    // 1/60 s in whole microseconds: the 60th interval completes the second.
    for (int frame = 1; frame < 60; ++frame) {
        // 59 steps add up to 983353 us, still short of a second; the 60th reaches 1000020 us, and
        // 60 frames over that time give about 59.999 fps.
        now += 16667;
        ASSERT_FALSE(counter.tickAt(atMicroseconds(now))) << "frame " << frame;
    }
    now += 16667;
    EXPECT_TRUE(counter.tickAt(atMicroseconds(now))) << "0 -> 60";
    EXPECT_NEAR(60.0f, counter.fps(), 0.01f);
    EXPECT_EQ(60, counter.getRoundedFps());
    EXPECT_EQ(0, counter.frames());

    // This round completes a second as well, but the rounded rate is still 60, so no tick reports
    // a change.
    for (int frame = 0; frame < 60; ++frame) {
        now += 16667;
        ASSERT_FALSE(counter.tickAt(atMicroseconds(now))) << "still 60, frame " << frame;
    }
    bool changed = false;
    for (int frame = 0; frame < 30; ++frame) {
        // Thirty steps of 33334 us again make 1000020 us, so only the last tick of the loop
        // completes the second.
        now += 33334;
        changed = counter.tickAt(atMicroseconds(now));
    }
    EXPECT_TRUE(changed) << "60 -> 30 on the frame that completes the second";
    EXPECT_EQ(30, counter.getRoundedFps());
}

TEST(Performance, MillisecondsFromStart)
{
    Performance performance;
    EXPECT_EQ(0.0, performance.elapsedMilliseconds()) << "not started";
    performance.start();
    const double first = performance.elapsedMilliseconds();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(performance.elapsedMilliseconds(), first);
}

namespace {

struct FakeMemory {
    double used { 100 };
    // The first function gives the total and the second the memory in use. The second reads this
    // object through its pointer, so the FakeMemory must outlive the MemoryUsageInfo and must not
    // move.
    MemoryUsageInfo make()
    {
        return MemoryUsageInfo({ [] { return 2048.0; }, [this] { return used; } });
    }
};

} // namespace

TEST(MemoryUsageInfo, LowFromAWarningUntilResidentBelowFortyPercent)
{
    FakeMemory memory;
    MemoryUsageInfo info = memory.make();
    EXPECT_DOUBLE_EQ(2048, info.getTotalMemorySize());
    EXPECT_FALSE(info.lowMemory());

    info.handleMemoryWarning();
    // Well below the limit, yet the first call after a warning reports low without regard to
    // usage.
    memory.used = 100;
    vorel::test::LogCapture capture;
    EXPECT_TRUE(info.lowMemory()) << "low at the first call after the warning";
    EXPECT_NE(std::string::npos, capture.take().find("_lowMemory = true;"));

    // Forty percent of 2048 is 819.2. Usage has to be strictly below that to clear the state, so
    // 819.2 stays low and 819.1 ends it.
    struct {
        double used;
        bool low;
    } steps[] = { { 1500, true }, { 819.2, true }, { 819.1, false }, { 100, false } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.used);
        memory.used = step.used;
        vorel::test::LogCapture capture;
        EXPECT_EQ(step.low, info.lowMemory());
        const std::string out = capture.take();
        // The message belongs to the change of state, so the later step at 100, which is no longer
        // low, must not log it again.
        EXPECT_EQ(step.used == 819.1, out.find("_lowMemory = false;") != std::string::npos) << out;
    }
}

// The rule as it stands: a second warning while low is never cleared, so the
// state stays low for the rest of the process.
TEST(MemoryUsageInfo, SecondWarningWhileLowKeepsItLow)
{
    FakeMemory memory;
    MemoryUsageInfo info = memory.make();
    info.handleMemoryWarning();
    EXPECT_TRUE(info.lowMemory());
    info.handleMemoryWarning();
    // Zero usage would clear a single warning at the next call, so staying low here is due to the
    // second one.
    memory.used = 0;
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_TRUE(info.lowMemory()) << frame;
}

TEST(MemoryUsageInfo, ReadsTheSystem)
{
    // Built without functions it reads real figures, which differ by machine, so only their signs
    // and order are checked.
    MemoryUsageInfo info;
    EXPECT_GT(info.getTotalMemorySize(), 0);
    EXPECT_GT(info.usedMemory(), 0);
    EXPECT_LT(info.usedMemory(), info.getTotalMemorySize());
}

/*
 * Drives requestAnimationFrame and cancelAnimationFrame of the window shim through the runtime's
 * tick. The scripts append to a global array named calls, which the tests then join to see what
 * ran and in which order.
 */
#include "ShimTest.h"

using namespace vorel;

namespace {

class AnimationFrames : public test::ShimTest {
protected:
    void SetUp() override
    {
        ShimTest::SetUp();
        startWindowShim();
        // Must follow startWindowShim, which sets up the runtime that holds this array.
        eval("var calls = [];");
    }
};

} // namespace

TEST_F(AnimationFrames, RequestInsideOnTickRunsNextTick)
{
    EXPECT_FALSE(m_runtime->tick()) << "nothing pending";
    eval("var first = requestAnimationFrame(function (time) {"
         "  calls.push('a' + time);"
         "  requestAnimationFrame(function (time) { calls.push('b' + time); });"
         "});"
         "requestAnimationFrame(function () { calls.push('c'); });");
    EXPECT_EQ(1, evalNumber("first"));
    EXPECT_TRUE(m_runtime->tick());
    // The time is read after the tick and must equal what the callbacks received, so both have to
    // come from the same clock value.
    const double firstTime = m_runtime->now();
    EXPECT_EQ("a" + std::to_string(int(firstTime)) + ",c", evalString("calls.join()"));
    EXPECT_TRUE(m_runtime->tick());
    EXPECT_EQ("a" + std::to_string(int(firstTime)) + ",c,b" + std::to_string(int(m_runtime->now())),
        evalString("calls.join()"));
    // The second callback asked for no further frame, so nothing is pending any more.
    EXPECT_FALSE(m_runtime->tick());
}

TEST_F(AnimationFrames, CancelTakesOnlyAPendingCallback)
{
    eval("var ran = requestAnimationFrame(function () { calls.push('ran'); });");
    m_runtime->tick();
    eval("var a = requestAnimationFrame(function () { calls.push('a'); });"
         "var b = requestAnimationFrame(function () { calls.push('b'); });"
         "cancelAnimationFrame(ran);" // already ran: nothing, and no other id is touched
         "cancelAnimationFrame(a);");
    // Ids keep rising and are not reused, which is why cancelling the id that already ran cannot
    // hit a newer request.
    EXPECT_TRUE(evalBool("ran < a && a < b"));
    EXPECT_TRUE(m_runtime->tick());
    EXPECT_EQ("ran,b", evalString("calls.join()"));
}

// A throwing callback does not keep the others from their frame, and its
// exception still reaches the runtime.
TEST_F(AnimationFrames, ThrowingCallbackLeavesTheOthersTheirFrame)
{
    eval("requestAnimationFrame(function () { throw new Error('first'); });"
         "requestAnimationFrame(function () { calls.push('second'); });"
         "requestAnimationFrame(function () { throw new Error('third'); });");
    m_runtime->tick();
    EXPECT_EQ("second", evalString("calls.join()"));
    // Two callbacks throw, but only the first exception is reported for the frame.
    ASSERT_EQ(1u, m_reports.size());
    EXPECT_EQ(0u, m_reports[0].find("Error: first")) << m_reports[0];
    EXPECT_FALSE(m_runtime->tick());
}

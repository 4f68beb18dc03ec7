/*
 * Checks the arithmetic that ties the view, the canvas and the canvas style together.
 * ScreenMetrics is static state: setViewSize() gives the window size and pixel ratio, the canvas
 * setters give the drawing size and its placement, and the getters return the scale and offset
 * from canvas pixels to screen pixels. A rotating transform is handled differently, by asking the
 * owner to frame the view in a later main-thread step. Several tests feed zero, extreme or
 * non-finite input and require finite results.
 */
#include "rt2/base/ScreenMetrics.h"
#include "rt2/base/AsyncTaskPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace vorel;

namespace {

// Stands in for the view's owner and records the calls, so a test can see when a request arrives
// as well as its sizes.
struct RecordingOwner : ScreenMetricsOwner {
    void adjustViewFrame(int32_t innerWidth, int32_t innerHeight) override
    {
        calls.push_back({ innerWidth, innerHeight });
    }
    std::vector<std::pair<int32_t, int32_t>> calls;
};

class ScreenMetricsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an earlier test left in the static state and registers this fixture's owner.
        ScreenMetrics::reset(&m_owner);
        ASSERT_TRUE(AsyncTaskPool::create());
    }
    void TearDown() override
    {
        AsyncTaskPool::destroy();
        // The static state outlives the fixture, so m_owner is detached before it is destroyed.
        ScreenMetrics::reset(nullptr);
    }

    // Dividing by a zero size would show up here as infinity or NaN.
    static void expectDerivedFinite()
    {
        EXPECT_TRUE(std::isfinite(ScreenMetrics::getScaleX()));
        EXPECT_TRUE(std::isfinite(ScreenMetrics::getScaleY()));
        EXPECT_TRUE(std::isfinite(ScreenMetrics::getOffsetX()));
        EXPECT_TRUE(std::isfinite(ScreenMetrics::getOffsetY()));
    }

    RecordingOwner m_owner;
};

} // namespace

TEST_F(ScreenMetricsTest, ScreenAndWindowSizesFromTheView)
{
    ScreenMetrics::setViewSize(375, 667, 3);
    // Screen sizes are view sizes times the ratio, 375 * 3 = 1125 and 667 * 3 = 2001, while the
    // window keeps the view's own units.
    EXPECT_EQ(1125, ScreenMetrics::getScreenWidth());
    EXPECT_EQ(2001, ScreenMetrics::getScreenHeight());
    EXPECT_EQ(375, ScreenMetrics::getWindowInnerWidth());
    EXPECT_EQ(667, ScreenMetrics::getWindowInnerHeight());
    EXPECT_FLOAT_EQ(3, ScreenMetrics::getDevicePixelRatio());
}

TEST_F(ScreenMetricsTest, ScaleAndOffsetMapCanvasPixelsToScreenPixels)
{
    ScreenMetrics::setViewSize(375, 667, 3);
    ScreenMetrics::setCanvasStyleWidth(375);
    ScreenMetrics::setCanvasStyleHeight(667);
    ScreenMetrics::setCanvasWidth(750);
    ScreenMetrics::setCanvasHeight(1334);
    // Style size times pixel ratio over canvas size: 375 * 3 / 750 = 1.5, and 667 * 3 / 1334 =
    // 1.5.
    EXPECT_FLOAT_EQ(1.5f, ScreenMetrics::getScaleX());
    EXPECT_FLOAT_EQ(1.5f, ScreenMetrics::getScaleY());
    EXPECT_FLOAT_EQ(0, ScreenMetrics::getOffsetX());

    ScreenMetrics::setCanvasStyleLeft(25);
    ScreenMetrics::setCanvasStyleTop(-10);
    // The style position is in window units, so it is multiplied by the ratio of 3: 25 gives 75
    // and -10 gives -30.
    EXPECT_FLOAT_EQ(75, ScreenMetrics::getOffsetX());
    EXPECT_FLOAT_EQ(-30, ScreenMetrics::getOffsetY());
}

TEST_F(ScreenMetricsTest, StyleSizeFollowsCanvasUntilSet)
{
    // A canvas size is copied to the style size only while that is still 0, so these first calls
    // fill in both.
    ScreenMetrics::setCanvasWidth(640);
    ScreenMetrics::setCanvasHeight(480);
    EXPECT_FLOAT_EQ(640, ScreenMetrics::getCanvasStyleWidth());
    EXPECT_FLOAT_EQ(480, ScreenMetrics::getCanvasStyleHeight());
    ScreenMetrics::setCanvasStyleWidth(320);
    ScreenMetrics::setCanvasWidth(800);
    ScreenMetrics::setCanvasHeight(600);
    EXPECT_FLOAT_EQ(320, ScreenMetrics::getCanvasStyleWidth()) << "a style width once set is kept";
    EXPECT_FLOAT_EQ(480, ScreenMetrics::getCanvasStyleHeight()) << "non-zero already, so kept";
}

// The last case is the edge: int32_t has no positive counterpart for its minimum, so the result is
// expected at the maximum, which as a float rounds to 2147483648.
TEST_F(ScreenMetricsTest, StyleSizesAreStoredAsAbsoluteValues)
{
    struct {
        int32_t given;
        float stored;
    } cases[] = {
        { -320, 320 },
        { 320, 320 },
        { 0, 0 },
        { std::numeric_limits<int32_t>::min(), float(std::numeric_limits<int32_t>::max()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        ScreenMetrics::setCanvasStyleWidth(c.given);
        ScreenMetrics::setCanvasStyleHeight(c.given);
        EXPECT_FLOAT_EQ(c.stored, ScreenMetrics::getCanvasStyleWidth());
        EXPECT_FLOAT_EQ(c.stored, ScreenMetrics::getCanvasStyleHeight());
    }
}

TEST_F(ScreenMetricsTest, ScaleTransformSetsTheStyleSize)
{
    ScreenMetrics::setCanvasWidth(100);
    ScreenMetrics::setCanvasHeight(50);
    // The arguments follow the order of a 2D matrix, a b c d e f. Here a scales the width, 100 * 2
    // = 200, and d the height, 50 * 3 = 150.
    ScreenMetrics::setCanvasStyleTransform(2, 0, 0, 3, 0, 0);
    EXPECT_FLOAT_EQ(200, ScreenMetrics::getCanvasStyleWidth());
    EXPECT_FLOAT_EQ(150, ScreenMetrics::getCanvasStyleHeight());
    // With a transform, later canvas sizes go through it.
    ScreenMetrics::setCanvasWidth(60);
    // 60 * 2 = 120. Without a transform the style width would have stayed at 200, as it is no
    // longer 0.
    EXPECT_FLOAT_EQ(120, ScreenMetrics::getCanvasStyleWidth());
    EXPECT_TRUE(m_owner.calls.empty());
}

TEST_F(ScreenMetricsTest, RotatingTransformFramesTheViewOnTheNextTick)
{
    ScreenMetrics::setViewSize(375, 667, 2);
    ScreenMetrics::setCanvasWidth(100);
    ScreenMetrics::setCanvasHeight(50);
    // A quarter turn: a and d are 0, so using them as scales would collapse the style size to 0.
    // The style size and the offset keep their values instead.
    ScreenMetrics::setCanvasStyleTransform(0, 1, -1, 0, 5, 5);
    EXPECT_FLOAT_EQ(100, ScreenMetrics::getCanvasStyleWidth()) << "nothing stored";
    EXPECT_FLOAT_EQ(50, ScreenMetrics::getCanvasStyleHeight());
    EXPECT_FLOAT_EQ(0, ScreenMetrics::getOffsetX());
    EXPECT_TRUE(m_owner.calls.empty()) << "not before the main-thread step";
    // The request to the owner waits in the pool until this call, which runs it on the calling
    // thread.
    AsyncTaskPool::runMainThreadCallbacks();
    ASSERT_EQ(1u, m_owner.calls.size());
    // The owner gets the window size, not the canvas size of 100 x 50 or the screen size of 750 x
    // 1334.
    EXPECT_EQ(std::make_pair(375, 667), m_owner.calls[0]);
}

// Before the view is sized the window size is 0, and a zero-sized view gives 0
// too: the derived values must stay finite, never NaN or infinity.
TEST_F(ScreenMetricsTest, ZeroWindowSizeGivesNeutralFiniteValues)
{
    ScreenMetrics::setCanvasWidth(750);
    ScreenMetrics::setCanvasHeight(1334);
    ScreenMetrics::setCanvasStyleLeft(10);
    // With no window size to divide by, the scale falls back to 1 and the offset stays 0 despite
    // the style left of 10.
    EXPECT_FLOAT_EQ(1, ScreenMetrics::getScaleX());
    EXPECT_FLOAT_EQ(1, ScreenMetrics::getScaleY());
    EXPECT_FLOAT_EQ(0, ScreenMetrics::getOffsetX());
    expectDerivedFinite();

    ScreenMetrics::setViewSize(0, 0, 2);
    ScreenMetrics::setCanvasStyleTop(10);
    EXPECT_EQ(0, ScreenMetrics::getWindowInnerWidth());
    expectDerivedFinite();

    // A ratio of 0 makes the screen size 0 although the window has a size.
    ScreenMetrics::setViewSize(320, 480, 0);
    ScreenMetrics::setCanvasStyleTop(10);
    expectDerivedFinite();
}

TEST_F(ScreenMetricsTest, NonFiniteTransformFromAScriptStaysOutOfTheDerivedValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ScreenMetrics::setViewSize(375, 667, 2);
    ScreenMetrics::setCanvasWidth(100);
    ScreenMetrics::setCanvasHeight(50);
    // The width becomes NaN * 100 and is stored as 0; the height becomes infinity * 50 and is
    // stored as the int32_t maximum. The infinite translation must not reach the offsets either.
    ScreenMetrics::setCanvasStyleTransform(nan, 0, 0, inf, inf, -inf);
    EXPECT_FLOAT_EQ(0, ScreenMetrics::getCanvasStyleWidth());
    EXPECT_FLOAT_EQ(float(std::numeric_limits<int32_t>::max()), ScreenMetrics::getCanvasStyleHeight());
    expectDerivedFinite();
}

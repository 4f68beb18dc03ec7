// The dotted loading view: nine dots round the centre, 40 degrees apart,
// shrinking one after another on the run loop's clock; the title's dots
// cycling every 0.2 seconds; dismiss taking everything away; a window
// painting what comes after the dots while they run.
#include "plsdk/core/PLProgressDP.h"

#include "platform/foundation/ManualClock.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowBackingStore.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vorel {
namespace {

class PLProgressDPTest : public testing::Test {
protected:
    void advance(double seconds)
    {
        clock.advance(seconds);
        loop.runUntilIdle();
    }

    ManualClock clock;
    RunLoop loop { clock };
};

TEST_F(PLProgressDPTest, NineDotsRoundTheCentre)
{
    PLProgressDP view({ 0, 0, 100, 100 }, loop);
    ASSERT_EQ(9u, view.dots().size());
    for (int i = 0; i < PLProgressDP::dotCount; ++i) {
        SCOPED_TRACE(i);
        const UIView& dot = view.dots()[size_t(i)];
        EXPECT_EQ((CGSize { 13, 13 }), dot.frame().size());
        EXPECT_EQ(6.5f, dot.layer().cornerRadius);
        const CGPoint c = dot.center();
        EXPECT_NEAR(40.0, std::hypot(c.x - 50.0, c.y - 50.0), 1e-3) << "each at the first dot's distance";
        const double angle = std::atan2(c.x - 50.0, -(c.y - 50.0)) * 180 / M_PI;
        const double expected = 40.0 * i;
        EXPECT_NEAR(0, std::remainder(angle - expected, 360.0), 1e-3);
        EXPECT_EQ(0.0f, view.dotScale(i)) << "invisible before show";
    }
    EXPECT_EQ((CGPoint { 50, 10 }), view.dots()[0].center());
}

TEST_F(PLProgressDPTest, DotsShrinkOneAfterAnother)
{
    PLProgressDP view({ 0, 0, 100, 100 }, loop);
    view.show();
    EXPECT_EQ(1.0f, view.dotScale(0)) << "the first dot starts at full size";
    EXPECT_EQ(0.0f, view.dotScale(1)) << "the next starts 0.7 / 9 s later";
    advance(0.35);
    EXPECT_NEAR(0.5f, view.dotScale(0), 0.05f);
    EXPECT_GT(view.dotScale(1), view.dotScale(0)) << "started later, shrunk less";
    EXPECT_EQ(0.0f, view.dotScale(8)) << "the last starts at 8 × 0.7 / 9 s";
    advance(0.4);
    EXPECT_GT(view.dotScale(0), 0.9f) << "a new cycle";
    EXPECT_GT(view.dotScale(8), 0.0f);
}

TEST_F(PLProgressDPTest, TitleDotsCycleAndDismissEndsAll)
{
    PLProgressDP view({ 0, 0, 100, 100 }, loop);
    view.showWithTitle("加载中");
    ASSERT_TRUE(view.label());
    const char* expected[] = { "加载中...", "加载中..", "加载中.", "加载中..." };
    for (const char* text : expected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(text, view.label()->text());
        advance(0.2);
    }
    EXPECT_EQ(108.0f, view.label()->frame().y) << "8 points below the ring";
    EXPECT_FLOAT_EQ(50.0f, view.label()->center().x);
    view.dismiss();
    EXPECT_EQ(nullptr, view.label());
    EXPECT_TRUE(view.subviews().empty());
    const float before = view.dotScale(0);
    advance(0.3);
    EXPECT_EQ(before, view.dotScale(0)) << "the animation stopped";
}

// The dots vanish to a scale of 0 over and over: the window's repaints with
// them running still paint what comes after them (a bar over the page).
TEST_F(PLProgressDPTest, AWindowPaintsWhatComesAfterTheRunningDots)
{
    UIWindow window({ 0, 0, 200, 200 });
    PLProgressDP view({ 50, 50, 100, 100 }, loop);
    UIView bar({ 0, 0, 200, 40 });
    bar.setBackgroundColor({ 0, 0, 1, 1 });
    window.addSubview(&view);
    window.addSubview(&bar);
    view.show();
    UIWindowBackingStore& store = UIWindowBackingStore::of(window);
    const auto pixel = [&store](int x, int y) {
        return reinterpret_cast<const uint32_t*>(store.pixels() + size_t(y) * size_t(store.stride()))[x];
    };
    bool dotSeen = false;
    // Two cycles of the dots, a repaint every 50 ms.
    for (int step = 0; step < 28; ++step) {
        SCOPED_TRACE(step);
        store.update(window, 2);
        ASSERT_EQ(0xff0000ffu, pixel(200, 40)) << "the bar";
        // The first dot's middle, at (50, 10) in the view: grey while it is big enough.
        if (view.dotScale(0) > 0.3f) {
            EXPECT_EQ(0xff808080u, pixel(200, 120));
            dotSeen = true;
        }
        advance(0.05);
    }
    EXPECT_TRUE(dotSeen);
}

} // namespace
} // namespace vorel

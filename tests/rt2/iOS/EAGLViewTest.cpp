// The GL view: touches reach the touch tracker in screen pixels, a frame
// change of both sides resizes the game, layout gives the screen context its
// storage; and the EAGL context scope keeps the host's context apart.
#include "RunningContext.h"

#include "platform/eagl/EAGLContext.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/EAGLContextScope.h"
#include "rt2/iOS/VorelEAGLView.h"

#include <GLES2/gl2.h>

namespace vorel::test {
namespace {

class EAGLViewTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        // The screen and ScreenMetrics are global state, so both are put back to their defaults
        // around each test.
        UIScreen::mainScreen().reset();
        RunningContextTest::SetUp();
        ScreenMetrics::reset(nullptr);
        // Drops what the context's setup recorded, so that the tests see only their own events.
        services->events.clear();
    }
    void TearDown() override
    {
        // The view goes before the base's teardown, while the context it was given still exists.
        view.destroy();
        RunningContextTest::TearDown();
        ScreenMetrics::reset(nullptr);
    }
    std::vector<std::string> touchEvents() const
    {
        std::vector<std::string> touches;
        for (const std::string& event : services->events) {
            // The kind of touch comes first in an event, as in "began touchSystem 7:20,41", so the
            // tracker's name is searched for inside the text.
            if (event.find(" touchSystem ") != std::string::npos)
                touches.push_back(event);
        }
        return touches;
    }

    // Declared before the view, which takes it in its constructor: it is built first and destroyed
    // last.
    EAGLContextScope scope;
    VorelEAGLView view { { 0, 0, 375, 667 }, scope };
};

TEST_F(EAGLViewTest, TouchesReachTheTrackerInScreenPixels)
{
    // Touches without a context are dropped, not queued. The list checked at the end holds a
    // single "began", the one sent after setCtx().
    view.touchesBegan({ { 7, { 10, 20.5f } }, { 8, { 0, 0 } } });
    EXPECT_TRUE(touchEvents().empty()) << "no context, no touches";

    view.setCtx(context.get());
    view.touchesBegan({ { 7, { 10, 20.5f } }, { 8, { 0, 0 } } });
    view.touchesMoved({ { 7, { 11, 21 } } });
    view.touchesEnded({ { 7, { 11, 21 } } });
    view.touchesCancelled({ { 8, { 374.5f, 666 } } });
    // Two pixels a point: 20.5 gives 41, 374.5 gives 749 and 666 gives 1332. Touches of one call
    // share one event, in their given order.
    EXPECT_EQ((std::vector<std::string> { "began touchSystem 7:20,41 8:0,0", "moved touchSystem 7:22,42",
                  "ended touchSystem 7:22,42", "cancelled touchSystem 8:749,1332" }),
        touchEvents());
}

TEST(ConvertTouches, KeepsOrderScalesPositionsAndCarriesTimeStamps)
{
    TouchBatch batch;
    // The last argument is the scale. It applies to positions only, so the time stamp 3.25 comes
    // through unchanged.
    convertTouches(batch, { { 7, { 10, 20.5f }, 3.25 }, { 8, { 0, 1 }, 4 } }, 2);
    ASSERT_EQ(2u, batch.count());
    EXPECT_EQ(7, batch.id(0));
    EXPECT_FLOAT_EQ(20, batch.x(0));
    EXPECT_FLOAT_EQ(41, batch.y(0));
    EXPECT_DOUBLE_EQ(3.25, batch.timestamp(0));
    EXPECT_EQ(8, batch.id(1));
    EXPECT_FLOAT_EQ(2, batch.y(1));
    EXPECT_DOUBLE_EQ(4, batch.timestamp(1));
}

TEST_F(EAGLViewTest, OnlyAChangeOfBothSidesResizesTheGame)
{
    eval("var sizes = []; vorel_native.onResize = function (w, h) { sizes.push(w + 'x' + h); };");
    view.setCtx(context.get());
    // The view's own size is in pixels: 375 x 667 points at scale 2.
    EXPECT_EQ(750, view.getWidth());
    EXPECT_EQ(1334, view.getHeight());

    view.setFrame({ 0, 0, 667.8f, 375.2f }); // a rotation
    // The script gets whole points with the fraction cut off, so 667.8 x 375.2 becomes 667x375.
    EXPECT_EQ("667x375", evalString("sizes.join()"));
    EXPECT_EQ(667, ScreenMetrics::getWindowInnerWidth());
    EXPECT_EQ(375, ScreenMetrics::getWindowInnerHeight());
    // Scaled first and cut afterwards: 667.8 * 2 = 1335.6 gives 1335, where cutting first would
    // give 1334.
    EXPECT_EQ(1335, ScreenMetrics::getScreenWidth());

    // The comparison is between whole points. Here the width stays 667 and only the height goes
    // from 375 to 300, so the script hears nothing.
    view.setFrame({ 0, 0, 667, 300 }); // only the height
    view.setFrame({ 0, 0, 667.5f, 300 }); // the same integer sizes
    EXPECT_EQ("667x375", evalString("sizes.join()"));
    EXPECT_EQ((CGRect { 0, 0, 667.5f, 300 }), view.frame()) << "the frame itself always follows";

    view.setCtx(nullptr);
    // Both sides change, but with no context there is no game to tell.
    view.setFrame({ 0, 0, 100, 100 });
    EXPECT_EQ("667x375", evalString("sizes.join()"));
}

TEST_F(EAGLViewTest, LayoutGivesTheScreenContextStorageOfTheViewsPixels)
{
    // Made inside the scope, as the player makes it, so the scope keeps it.
    scope.enterNativeContext();
    auto screen = iOSGLContext::create();
    scope.exitNativeContext();
    ASSERT_NE(nullptr, screen);
    // A plain pointer is kept because ownership moves to the context on the next line, while the
    // test still presents through it later.
    iOSGLContext* gl = screen.get();
    context->glContext = ScreenGLContextPtr(screen.release(), [](GLContext* c) { delete c; });
    view.setFrame({ 0, 0, 40, 30 });
    view.setCtx(context.get());
    // Layout is what attaches the storage, so it comes after both the frame and the context are
    // set: 40 x 30 points become 80 x 60 pixels.
    view.layoutSubviews();

    // The GL calls act on the current context, so drawing and presenting happen between entering
    // and leaving the scope.
    scope.enterNativeContext();
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    gl->swapBuffers();
    scope.exitNativeContext();
    const PresentedFrame& frame = view.headlessLayer().lastPresentedFrame();
    ASSERT_EQ(80, frame.width);
    ASSERT_EQ(60, frame.height);
    EXPECT_EQ(255, frame.pixels[0]);
    EXPECT_EQ(0, frame.pixels[1]);

    view.destroy();
    // If the destroyed view still attached storage, the next presented frame would be 100 pixels
    // wide.
    view.setFrame({ 0, 0, 50, 50 });
    view.layoutSubviews();
    scope.enterNativeContext();
    gl->swapBuffers();
    scope.exitNativeContext();
    EXPECT_EQ(80, view.headlessLayer().lastPresentedFrame().width) << "a destroyed view attaches no storage";
}

TEST(EAGLContextScope, KeepsTheHostsContextApart)
{
    auto host = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    auto runtime = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    ASSERT_TRUE(host && runtime);
    EAGLContext::setCurrentContext(host.get());
    EAGLContextScope scope;

    scope.enterNativeContext();
    EXPECT_EQ(nullptr, EAGLContext::currentContext()) << "the first entry has no runtime context yet";
    EAGLContext::setCurrentContext(runtime.get());
    // Leaving records whatever context is current as the runtime's and then puts the host's back.
    scope.exitNativeContext();
    EXPECT_EQ(host.get(), EAGLContext::currentContext());
    EXPECT_EQ(runtime.get(), scope.myContext());

    scope.enterNativeContext();
    EXPECT_EQ(runtime.get(), EAGLContext::currentContext());
    scope.exitNativeContext();
    EXPECT_EQ(host.get(), EAGLContext::currentContext());

    // Nested pairs: the inner one neither takes the runtime's context for the
    // host's nor records the runtime's too early.
    scope.enterNativeContext();
    scope.enterNativeContext();
    // Only the outermost pair switches contexts, so after the inner exit the runtime's context is
    // still current.
    scope.exitNativeContext();
    EXPECT_EQ(runtime.get(), EAGLContext::currentContext());
    runtime.reset(); // the runtime's context goes (as at destroy) while entered
    // With the runtime's context gone there is none to record, so myContext() becomes null and no
    // stale pointer is kept for the next entry.
    scope.exitNativeContext();
    EXPECT_EQ(host.get(), EAGLContext::currentContext());
    EXPECT_EQ(nullptr, scope.myContext());
    scope.exitNativeContext(); // unbalanced: ignored
    EXPECT_EQ(host.get(), EAGLContext::currentContext());
    // The current context is global, so it is cleared before `host` is destroyed at the end of the
    // test.
    EAGLContext::setCurrentContext(nullptr);
}

} // namespace
} // namespace vorel::test

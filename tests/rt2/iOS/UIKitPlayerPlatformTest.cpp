// The player's platform on the view tree: the root view in a window, frames
// presented to the given layer, and the screen facts the root view recorded.
#include "RunningContext.h"

#include "platform/eagl/HeadlessDrawable.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/UIKitPlayerPlatform.h"

#include <GLES2/gl2.h>

namespace vorel::test {
namespace {

class UIKitPlayerPlatformTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        UIScreen::mainScreen().reset();
        UIScreen::mainScreen().setBounds({ 0, 0, 32, 16 });
        UIScreen::mainScreen().setNativeScale(1);
        UIApplication::sharedApplication().reset();
        RootViewScreenFacts::shared() = {};
        RunningContextTest::SetUp();
    }
    void TearDown() override
    {
        platform.setGLViewContext(nullptr);
        RunningContextTest::TearDown();
        UIScreen::mainScreen().reset();
        UIApplication::sharedApplication().reset();
        RootViewScreenFacts::shared() = {};
    }

    HeadlessDrawable layer { 32, 16 };
    UIKitPlayerPlatform platform { &layer };
};

TEST_F(UIKitPlayerPlatformTest, PresentsTheScreenContextToTheLayer)
{
    platform.enterNativeContext();
    auto screen = iOSGLContext::create();
    platform.exitNativeContext();
    ASSERT_NE(nullptr, screen);
    context->glContext = ScreenGLContextPtr(screen.release(), [](GLContext* c) { delete c; });

    platform.createRootView();
    ASSERT_NE(nullptr, platform.rootView());
    EXPECT_EQ(platform.rootView(), platform.window().subviews().at(0));
    platform.setGLViewContext(context.get());
    EXPECT_EQ(32, platform.glViewMetrics().width);
    EXPECT_EQ(16, platform.glViewMetrics().height);

    platform.enterNativeContext();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    platform.swapBuffers(*context);
    platform.exitNativeContext();
    const PresentedFrame& frame = layer.lastPresentedFrame();
    ASSERT_EQ(32, frame.width);
    ASSERT_EQ(16, frame.height);
    EXPECT_EQ(0, frame.pixels[0]);
    EXPECT_EQ(255, frame.pixels[2]);
}

TEST_F(UIKitPlayerPlatformTest, ScreenFactsAreWhatTheRootViewRecorded)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 812, 375 });
    UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientation::LandscapeLeft);
    UIApplication::sharedApplication().setWindowSafeAreaInsets({ 0, 44, 21, 30 });
    platform.createRootView();
    platform.setNotch(true);
    const ScreenFacts facts = platform.screenFacts();
    EXPECT_EQ(ScreenOrientation::LandscapeLeft, facts.orientation);
    EXPECT_EQ(375, facts.width);
    EXPECT_EQ(812, facts.height);
    ASSERT_TRUE(facts.cutoutHeight);
    EXPECT_EQ(30, *facts.cutoutHeight);
}

} // namespace
} // namespace vorel::test

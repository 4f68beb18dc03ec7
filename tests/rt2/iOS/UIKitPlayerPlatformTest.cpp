// The player's platform on the view tree: the root view in a window, frames
// presented to the given layer, and the screen facts the root view recorded.
#include "RunningContext.h"

#include "platform/eagl/HeadlessDrawable.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/UIKitPlayerPlatform.h"
#include "rt2/iOS/iOSRuntimeServices.h"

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
        // The platform lets go of the context before the base class tears down, so it is not left
        // pointing at a context that is gone.
        platform.setGLViewContext(nullptr);
        RunningContextTest::TearDown();
        UIScreen::mainScreen().reset();
        UIApplication::sharedApplication().reset();
        RootViewScreenFacts::shared() = {};
    }

    // Declared before the platform, which is given its address: members are destroyed in reverse
    // order, so the layer outlives its user.
    HeadlessDrawable layer { 32, 16 };
    UIKitPlayerPlatform platform { &layer };
};

TEST_F(UIKitPlayerPlatformTest, PresentsTheScreenContextToTheLayer)
{
    // The GL context is created between enter and exit, and the drawing below is bracketed the
    // same way.
    platform.enterNativeContext();
    auto screen = iOSGLContext::create();
    platform.exitNativeContext();
    ASSERT_NE(nullptr, screen);
    // Ownership moves to the runtime context: release gives up the pointer, and the deleter stored
    // here frees it later.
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
    // Swapped before the native context is left, while what was just cleared is still the current
    // target.
    platform.swapBuffers(*context);
    platform.exitNativeContext();
    const PresentedFrame& frame = layer.lastPresentedFrame();
    ASSERT_EQ(32, frame.width);
    ASSERT_EQ(16, frame.height);
    // The first pixel's bytes start with red, so a blue clear shows as 0 at index 0 and 255 at
    // index 2.
    EXPECT_EQ(0, frame.pixels[0]);
    EXPECT_EQ(255, frame.pixels[2]);
}

TEST_F(UIKitPlayerPlatformTest, ScreenFactsAreWhatTheRootViewRecorded)
{
    // Bounds, orientation and insets are set before the root view is created, since creating it
    // records them.
    UIScreen::mainScreen().setBounds({ 0, 0, 812, 375 });
    UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientation::LandscapeLeft);
    UIApplication::sharedApplication().setWindowSafeAreaInsets({ 0, 44, 21, 30 });
    platform.createRootView();
    platform.setNotch(true);
    const ScreenFacts facts = platform.screenFacts();
    EXPECT_EQ(ScreenOrientation::LandscapeLeft, facts.orientation);
    // The facts give the short side as width even in landscape: 812 by 375 comes back as 375 by
    // 812.
    EXPECT_EQ(375, facts.width);
    EXPECT_EQ(812, facts.height);
    ASSERT_TRUE(facts.cutoutHeight);
    // For this orientation the cutout is the last of the four insets, 30, and not the larger 44.
    EXPECT_EQ(30, *facts.cutoutHeight);
}

// The application's state, its background notification and the bundle's
// information come from the application and the host, not from defaults.
TEST_F(UIKitPlayerPlatformTest, ApplicationStateBackgroundAndBundleInfo)
{
    UIApplication& application = UIApplication::sharedApplication();
    std::vector<std::string> seen;
    // The address of seen serves as the observer's key for all three registrations, so one
    // removeObserver call ends them together.
    NotificationCenter::defaultCenter().addObserver(&seen, UIApplication::willResignActiveNotification, nullptr,
        [&](const Notification&) { seen.push_back("willResignActive"); });
    NotificationCenter::defaultCenter().addObserver(&seen, UIApplication::didBecomeActiveNotification, nullptr,
        [&](const Notification&) { seen.push_back("didBecomeActive"); });
    NotificationCenter::defaultCenter().addObserver(&seen, UIApplication::willEnterForegroundNotification, nullptr,
        [&](const Notification&) { seen.push_back("willEnterForeground"); });
    int backgrounds = 0;
    // The callback holds a reference to a local counter, so it has to be stopped before the test
    // returns.
    platform.observeDidEnterBackground([&] { ++backgrounds; });

    EXPECT_TRUE(platform.isApplicationActive());
    application.setApplicationState(UIApplicationState::Inactive);
    EXPECT_FALSE(platform.isApplicationActive());
    EXPECT_EQ(0, backgrounds);
    // Going to the background calls the callback once; the step to Inactive before it did not.
    application.setApplicationState(UIApplicationState::Background);
    EXPECT_EQ(1, backgrounds);
    application.setApplicationState(UIApplicationState::Active);
    EXPECT_TRUE(platform.isApplicationActive());
    // Coming back from the background sends two notifications, entering the foreground first and
    // becoming active second.
    EXPECT_EQ((std::vector<std::string> { "willResignActive", "willEnterForeground", "didBecomeActive" }), seen);

    platform.stopObservingDidEnterBackground();
    application.setApplicationState(UIApplicationState::Background);
    EXPECT_EQ(1, backgrounds) << "no call once the observer stopped";
    NotificationCenter::defaultCenter().removeObserver(&seen);

    // Before the host supplies its information a lookup is empty, and afterwards a key that was
    // not supplied still is.
    EXPECT_FALSE(platform.bundleValue("CFBundleName"));
    platform.setBundleInfo({ { "CFBundleName", "Game" }, { "CFBundleVersion", "7" } });
    EXPECT_EQ("Game", platform.bundleValue("CFBundleName").value_or("<none>"));
    EXPECT_EQ("7", platform.bundleValue("CFBundleVersion").value_or("<none>"));
    EXPECT_FALSE(platform.bundleValue("CFBundleIdentifier"));
}

// The services' status-bar orientation is the application's.
TEST_F(UIKitPlayerPlatformTest, StatusBarOrientationReachesTheApplication)
{
    iOSRuntimeServices real;
    // The order matters: 2 comes right after 4, so an unchanged LandscapeLeft shows that it was
    // ignored. The last case then proves that a valid value is still taken.
    struct {
        int32_t orientation;
        UIInterfaceOrientation expected;
    } cases[] = {
        { 3, UIInterfaceOrientation::LandscapeRight },
        { 4, UIInterfaceOrientation::LandscapeLeft },
        { 2, UIInterfaceOrientation::LandscapeLeft }, // not a game orientation: unchanged
        { 1, UIInterfaceOrientation::Portrait },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        real.setStatusBarOrientation(c.orientation);
        EXPECT_EQ(c.expected, UIApplication::sharedApplication().statusBarOrientation());
    }
}

// A starting context's reset reaches the GL state cache's counters.
// The host's controller, whose view is the game's root view, becomes the
// window's root view controller (a later one does not replace it); its view
// frame, letter-boxed by the context, moves the game's views at once.
TEST_F(UIKitPlayerPlatformTest, AttachesTheControllerAndSetsItsViewFrame)
{
    platform.createRootView();
    UIViewController host;
    // The controller gets its view before it is attached, because attaching puts that view into
    // the window.
    host.setView(platform.rootView());
    UIViewController later;
    platform.attachToWindow(&host);
    platform.attachToWindow(&later);
    EXPECT_EQ(&host, platform.rootViewController());
    EXPECT_EQ(&platform.window(), host.view()->superview());
    EXPECT_FALSE(platform.window().isHidden());

    platform.setViewFrame(&host, 4, 0, 24, 16);
    const CGRect frame = platform.rootView()->frame();
    EXPECT_EQ(
        (std::vector<float> { 4, 0, 24, 16 }), (std::vector<float> { frame.x, frame.y, frame.width, frame.height }));
    // The GL view takes the new size within the same call, without waiting for a layout pass, and
    // the metrics follow: the width goes from 32 to 24.
    const CGRect gl = platform.rootViewObject()->getGLView().frame();
    EXPECT_EQ(24, gl.width);
    EXPECT_EQ(16, gl.height);
    EXPECT_EQ(24, platform.glViewMetrics().width);

    // Without a controller, or one without a view, nothing moves.
    UIViewController viewless;
    // Both calls ask for a 1 by 1 frame, so a width still at 24 shows that neither was applied.
    platform.setViewFrame(&viewless, 0, 0, 1, 1);
    platform.setViewFrame(nullptr, 0, 0, 1, 1);
    EXPECT_EQ(24, platform.rootView()->frame().width);
}

TEST_F(UIKitPlayerPlatformTest, ResetDrawCallCountersClearsBothCounters)
{
    iOSRuntimeServices real;
    GLStateCache::countDrawCall();
    // Finishing the frame moves the count of 1 to the last frame's counter and starts the current
    // one at 0. The next call raises that to 1, so both counters are non-zero and the reset of
    // each can be seen.
    GLStateCache::finishFrameDrawCalls();
    GLStateCache::countDrawCall();
    ASSERT_EQ(1u, GLStateCache::lastFrameDrawCallCount());
    ASSERT_EQ(1u, GLStateCache::drawCallCount());
    real.resetDrawCallCounters();
    EXPECT_EQ(0u, GLStateCache::lastFrameDrawCallCount());
    EXPECT_EQ(0u, GLStateCache::drawCallCount());
}

} // namespace
} // namespace vorel::test

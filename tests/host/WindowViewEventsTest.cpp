// The window's events as the views and the game see them, from SDL events
// made by hand (no display needed): through the translator and the dispatch
// into a running context's GL view, its "onResize" and its touch batches, and
// the wheel into the SDK's windows above the game.
#include "host/WindowViewEvents.h"
#include "platform/eagl/HeadlessDrawable.h"
#include "platform/uikit/SDLInputTranslator.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindow.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/UIKitPlayerPlatform.h"
#include "tests/rt2/iOS/RunningContext.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

namespace vorel::test {
namespace {

SDL_Event windowResized(int width, int height)
{
    SDL_Event event {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = width;
    event.window.data2 = height;
    return event;
}

SDL_Event mouse(Uint32 type, int x, int y)
{
    SDL_Event event {};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    return event;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event event {};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event wheel(int x, int y, float steps)
{
    SDL_Event event {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.y = int(steps);
    event.wheel.preciseY = steps;
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    return event;
}

class WindowViewEventsTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        UIScreen::mainScreen().reset();
        UIScreen::mainScreen().setBounds({ 0, 0, 640, 360 });
        UIScreen::mainScreen().setNativeScale(1);
        UIApplication::sharedApplication().reset();
        UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientation::LandscapeRight);
        RootViewScreenFacts::shared() = {};
        ScreenMetrics::reset(nullptr);
        RunningContextTest::SetUp();
        // The recording services' screen context is a token, not a GL
        // context: the GL view must not lay out storage on it.
        context->glContext.reset();
        services->events.clear();
    }
    void TearDown() override
    {
        if (platform)
            platform->setGLViewContext(nullptr);
        platform.reset();
        RunningContextTest::TearDown();
        UIScreen::mainScreen().reset();
        UIApplication::sharedApplication().reset();
        RootViewScreenFacts::shared() = {};
        ScreenMetrics::reset(nullptr);
    }

    // The root view in its window with the GL view on the running context.
    void makeViews()
    {
        platform = std::make_unique<UIKitPlayerPlatform>(&layer);
        platform->createRootView();
        platform->setGLViewContext(context.get());
    }
    void send(const SDL_Event& event)
    {
        if (auto viewEvent = translator.translate(event))
            dispatchViewEvent(*viewEvent, *platform);
    }
    std::vector<std::string> touchEvents() const
    {
        std::vector<std::string> touches;
        for (const std::string& event : services->events) {
            if (event.find(" touchSystem ") != std::string::npos)
                touches.push_back(event);
        }
        return touches;
    }
    VorelEAGLView& glView() { return platform->rootViewObject()->getGLView(); }

    HeadlessDrawable layer { 640, 360 };
    SDLInputTranslator translator { { 640, 360 } };
    std::unique_ptr<UIKitPlayerPlatform> platform;
};

TEST_F(WindowViewEventsTest, AResizeIsAFrameChangeOfTheViewsAndTheGamesOnResize)
{
    makeViews();
    eval("var sizes = []; vorel_native.onResize = function (w, h) { sizes.push(w + 'x' + h); };");
    struct {
        int width;
        int height;
        const char* resizes; // what the game was told so far
    } cases[] = {
        { 800, 450, "800x450" }, { 800, 600, "800x450" }, // only the height: no resize for the game
        { 1024, 768, "800x450,1024x768" }, { 1024, 768, "800x450,1024x768" }, // the same size again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        send(windowResized(c.width, c.height));
        const CGRect bounds { 0, 0, float(c.width), float(c.height) };
        EXPECT_EQ(bounds, UIScreen::mainScreen().bounds());
        EXPECT_EQ(bounds, platform->window().frame());
        EXPECT_EQ(bounds, platform->rootView()->frame());
        EXPECT_EQ(bounds, glView().frame());
        EXPECT_EQ(c.resizes, evalString("sizes.join()"));
    }
    EXPECT_EQ(1024, ScreenMetrics::getWindowInnerWidth());
    EXPECT_EQ(768, ScreenMetrics::getWindowInnerHeight());
}

TEST_F(WindowViewEventsTest, TheSdksWindowsOverTheGameFollowAResize)
{
    makeViews();
    send(windowResized(800, 450));
    // A screen of the SDK over the whole game, and the helper button's small window.
    UIWindow screen(UIScreen::mainScreen().bounds());
    UIWindow helper(CGRect { 0, 100, 60, 60 });
    send(windowResized(1024, 768));
    EXPECT_EQ((CGRect { 0, 0, 1024, 768 }), screen.frame());
    EXPECT_EQ((CGRect { 0, 100, 60, 60 }), helper.frame());
    send(windowResized(640, 360));
    EXPECT_EQ((CGRect { 0, 0, 640, 360 }), screen.frame());
}

TEST_F(WindowViewEventsTest, AResizeGivesTheScreenStorageOfTheNewSize)
{
    platform = std::make_unique<UIKitPlayerPlatform>(&layer);
    platform->enterNativeContext();
    auto screen = iOSGLContext::create();
    platform->exitNativeContext();
    ASSERT_NE(nullptr, screen);
    context->glContext = ScreenGLContextPtr(screen.release(), [](GLContext* c) { delete c; });
    platform->createRootView();
    platform->setGLViewContext(context.get());

    // The window's drawable has the window's new size when the event comes.
    layer.setSize(800, 450);
    send(windowResized(800, 450));
    platform->enterNativeContext();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    platform->swapBuffers(*context);
    platform->exitNativeContext();
    const PresentedFrame& frame = layer.lastPresentedFrame();
    EXPECT_EQ(800, frame.width);
    EXPECT_EQ(450, frame.height);
    ASSERT_FALSE(frame.pixels.empty());
    EXPECT_EQ(255, frame.pixels[(size_t(449) * 800 + 799) * 4 + 1]) << "the whole new storage is drawn";
}

TEST_F(WindowViewEventsTest, MouseAndFingersAreTouchesOnTheGLView)
{
    makeViews();
    const SDL_Event events[] = {
        mouse(SDL_MOUSEMOTION, 5, 5), // no button held: nothing
        mouse(SDL_MOUSEBUTTONDOWN, 10, 20), mouse(SDL_MOUSEMOTION, 30, 40), mouse(SDL_MOUSEBUTTONUP, 31, 41),
        finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f), finger(SDL_FINGERUP, 3, 0.5f, 0.25f), windowResized(800, 450),
        finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f), // fractions of the new size
    };
    for (const SDL_Event& event : events)
        send(event);
    EXPECT_EQ((std::vector<std::string> { "began touchSystem 0:10,20", "moved touchSystem 0:30,40",
                  "ended touchSystem 0:31,41", "began touchSystem 4:320,90", "ended touchSystem 4:320,90",
                  "began touchSystem 1:400,225" }),
        touchEvents());
}

TEST_F(WindowViewEventsTest, TouchesAreInTheGLViewsCoordinates)
{
    // A cut-out on the left in landscape: the game starts right of it.
    UIApplication::sharedApplication().setWindowSafeAreaInsets({ 0, 44, 21, 0 });
    makeViews();
    ASSERT_EQ(44, platform->rootViewObject()->containerView().frame().x);
    send(mouse(SDL_MOUSEBUTTONDOWN, 100, 20));
    EXPECT_EQ((std::vector<std::string> { "began touchSystem 0:56,20" }), touchEvents());
}

TEST_F(WindowViewEventsTest, EventsBeforeTheRootViewOnlyMoveTheScreen)
{
    platform = std::make_unique<UIKitPlayerPlatform>(&layer);
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    send(windowResized(800, 450));
    EXPECT_TRUE(touchEvents().empty());
    EXPECT_EQ((CGRect { 0, 0, 800, 450 }), UIScreen::mainScreen().bounds());
    platform->createRootView();
    EXPECT_EQ((CGRect { 0, 0, 800, 450 }), platform->rootView()->frame()) << "the root view is made at the new size";
}

TEST_F(WindowViewEventsTest, TheWheelScrollsTheScreenUnderThePointerNotTheGame)
{
    makeViews();
    // An SDK screen over the game: a window with a scroll view on its right half.
    UIWindow screen({ 0, 0, 640, 360 });
    screen.setWindowLevel(UIWindow::levelNormal + 1);
    UIScrollView list({ 320, 0, 320, 360 });
    list.setContentSize({ 320, 2000 });
    screen.addSubview(&list);
    screen.makeKeyAndVisible();

    send(wheel(400, 100, -3)); // towards the user: further down the list
    EXPECT_FLOAT_EQ(3 * UIScrollView::wheelStep, list.contentOffset().y);
    send(wheel(400, 100, 1.5f));
    EXPECT_FLOAT_EQ(1.5f * UIScrollView::wheelStep, list.contentOffset().y);
    // Over the screen's left half (no scroll view) nothing scrolls, and the game gets no touch.
    send(wheel(100, 100, -3));
    EXPECT_FLOAT_EQ(1.5f * UIScrollView::wheelStep, list.contentOffset().y);
    EXPECT_TRUE(touchEvents().empty());
}

} // namespace
} // namespace vorel::test

// The host's window on a real X display (an Xvfb server the test starts):
// the drawable follows the window's size, a real resize reaches the game as
// "onResize", the mouse reaches the touch tracker, keyboard text reaches the
// field being edited, closing ends the window,
// and the window's alerts and clipboard are its own. Skips when no display
// can be started.
#include "host/HostWindow.h"
#include "platform/eagl/EGLDisplayConnection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/SDLPasteboard.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/ViewAlertPresenter.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/iOS/UIKitPlayerPlatform.h"
#include "tests/rt2/iOS/RunningContext.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <cstring>

namespace vorel::test {
namespace {

constexpr double eventTimeout = 10;

class HostWindowTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        if (!m_display.isRunning())
            GTEST_SKIP() << "no X display for a window: " << m_display.failure();
        m_displayVariable.emplace(m_display.name());
        UIScreen::mainScreen().reset();
        UIScreen::mainScreen().setNativeScale(1);
        UIApplication::sharedApplication().reset();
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
        window.reset();
        if (!m_display.isRunning())
            return;
        RunningContextTest::TearDown();
        UIScreen::mainScreen().reset();
        UIApplication::sharedApplication().reset();
        RootViewScreenFacts::shared() = {};
        ScreenMetrics::reset(nullptr);
        m_displayVariable.reset();
    }

    // Opens the window and puts the root view, on the running context, in it.
    void openWindow(int width, int height)
    {
        // The runtime's display is open for the whole of a host's run, which
        // keeps Mesa's driver loaded while the window's display comes and goes.
        ASSERT_TRUE(EGLDisplayConnection::shared());
        window = HostWindow::open("vorel test", width, height);
        ASSERT_TRUE(window) << "a window on " << m_display.name();
        const CGSize size = window->size();
        UIScreen::mainScreen().setBounds({ 0, 0, size.width, size.height });
        platform = std::make_unique<UIKitPlayerPlatform>(&window->drawable());
        platform->createRootView();
        platform->setGLViewContext(context.get());
    }
    // Serves the window's events until `condition` holds.
    bool serveUntil(const std::function<bool()>& condition)
    {
        return RunLoop::main().runUntil(
            [&] {
                window->serveEvents(*platform);
                return condition();
            },
            eventTimeout);
    }
    void push(SDL_Event event)
    {
        event.button.windowID = SDL_GetWindowID(window->sdlWindow());
        ASSERT_EQ(1, SDL_PushEvent(&event)) << SDL_GetError();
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

    std::unique_ptr<HostWindow> window;
    std::unique_ptr<UIKitPlayerPlatform> platform;

private:
    XvfbDisplay m_display;
    std::optional<DisplayVariableScope> m_displayVariable;
};

SDL_Event mouseButton(Uint32 type, int x, int y)
{
    SDL_Event event {};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

TEST_F(HostWindowTest, TheDrawableIsTheWindowAndFollowsAResize)
{
    openWindow(320, 200);
    EXPECT_EQ((CGSize { 320, 200 }), window->size());
    EXPECT_EQ(320, window->drawable().width());
    EXPECT_EQ(200, window->drawable().height());
    EXPECT_EQ((CGRect { 0, 0, 320, 200 }), platform->rootViewObject()->getGLView().frame());

    std::vector<uint8_t> pixels(size_t(320) * 200 * 4, 0x80);
    pixels[0] = 7;
    EXPECT_TRUE(window->drawable().presentFrame(pixels, 320, 200));
    EXPECT_EQ(320, window->lastPresentedFrame().width);
    EXPECT_TRUE(window->lastPresentedFrame().pixels == pixels);
    EXPECT_FALSE(window->drawable().presentFrame(std::span(pixels).first(100), 320, 200)) << "too few pixels";
    EXPECT_TRUE(window->lastPresentedFrame().pixels == pixels) << "a refused frame is not kept";

    eval("var sizes = []; vorel_native.onResize = function (w, h) { sizes.push(w + 'x' + h); };");
    SDL_SetWindowSize(window->sdlWindow(), 400, 300);
    ASSERT_TRUE(serveUntil([] {
        return UIScreen::mainScreen().bounds() == CGRect { 0, 0, 400, 300 };
    })) << "the resize did not arrive";
    EXPECT_EQ((CGRect { 0, 0, 400, 300 }), platform->rootViewObject()->getGLView().frame());
    EXPECT_EQ("400x300", evalString("sizes.join()"));
    EXPECT_EQ(400, window->drawable().width()) << "storage taken now has the window's size";
    EXPECT_EQ(300, window->drawable().height());
}

TEST_F(HostWindowTest, MouseBecomesTouchesAndClosingEndsTheWindow)
{
    openWindow(320, 200);
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 40, 30));
    push(mouseButton(SDL_MOUSEBUTTONUP, 41, 31));
    ASSERT_TRUE(serveUntil([&] { return touchEvents().size() == 2; })) << testing::PrintToString(touchEvents());
    EXPECT_EQ((std::vector<std::string> { "began touchSystem 0:40,30", "ended touchSystem 0:41,31" }), touchEvents());
    EXPECT_FALSE(window->isClosed());

    SDL_Event close {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    push(close);
    EXPECT_TRUE(serveUntil([&] { return window->isClosed(); }));
    EXPECT_FALSE(window->serveEvents(*platform));
}

TEST_F(HostWindowTest, FocusingTheWindowAgainIsBecomingActive)
{
    openWindow(320, 200);
    int becameActive = 0;
    NotificationCenter::defaultCenter().addObserver(&becameActive, UIApplication::didBecomeActiveNotification, nullptr,
        [&](const Notification&) { ++becameActive; });
    auto windowEvent = [](SDL_WindowEventID change) {
        SDL_Event event {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = change;
        return event;
    };
    // Served in order: the clicks mark that everything before them was served.
    auto serveThroughAClick = [&] {
        const size_t before = touchEvents().size();
        push(mouseButton(SDL_MOUSEBUTTONDOWN, 40, 30));
        push(mouseButton(SDL_MOUSEBUTTONUP, 40, 30));
        return serveUntil([&] { return touchEvents().size() == before + 2; });
    };
    // Away to another program and back, twice: each return is one notice,
    // and the application stays active meanwhile.
    for (int round = 1; round <= 2; ++round) {
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        ASSERT_TRUE(serveThroughAClick());
        EXPECT_EQ(becameActive, round);
        EXPECT_EQ(UIApplication::sharedApplication().applicationState(), UIApplicationState::Active);
    }
    // A focus that was never lost is no return.
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    ASSERT_TRUE(serveThroughAClick());
    EXPECT_EQ(becameActive, 2);
    NotificationCenter::defaultCenter().removeObserver(&becameActive);
}

TEST_F(HostWindowTest, KeyboardTextReachesTheFieldBeingEdited)
{
    openWindow(320, 200);
    UITextField field({ 10, 10, 200, 30 });
    std::vector<std::string> changes;
    NotificationCenter::defaultCenter().addObserver(
        &field, UITextField::textDidChangeNotification, &field, [&](auto&&) { changes.push_back(field.text()); });
    platform->rootView()->addSubview(&field);
    window->serveEvents(*platform);
    EXPECT_FALSE(SDL_IsTextInputActive()) << "no text input while nothing is edited";

    field.becomeFirstResponder();
    window->serveEvents(*platform);
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event editing {};
    editing.type = SDL_TEXTEDITING;
    std::strcpy(editing.edit.text, "h");
    push(editing);
    SDL_Event text {};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "h\xC3\xA9");
    push(text);
    ASSERT_TRUE(serveUntil([&] { return changes.size() == 2; })) << testing::PrintToString(changes);
    EXPECT_EQ((std::vector<std::string> { "h", "h\xC3\xA9" }), changes) << "composition, then the committed text";
    EXPECT_FALSE(field.hasMarkedText());
    EXPECT_TRUE(touchEvents().empty());

    field.resignFirstResponder();
    window->serveEvents(*platform);
    EXPECT_FALSE(SDL_IsTextInputActive());
    NotificationCenter::defaultCenter().removeObserver(&field);
}

TEST_F(HostWindowTest, AlertsAndTheClipboardAreTheWindows)
{
    openWindow(320, 200);
    EXPECT_TRUE(dynamic_cast<ViewAlertPresenter*>(&window->alertPresenter()));
    ASSERT_TRUE(dynamic_cast<SDLPasteboard*>(&window->pasteboard()));
    window->pasteboard().setString("复制 from the game");
    EXPECT_EQ("复制 from the game", window->pasteboard().string().value_or(""));
}

} // namespace
} // namespace vorel::test

// The application's windows over the game's frames, on an offscreen Mesa
// context presenting to a headless drawable, read back as a screenshot is:
// a dimming cover with a card, a clear window with a block, a half-transparent
// block whose line is sampled while the rest is drawn as a colour, a window
// the size of its card and an alert over a cover; the windows go over the
// game's frame once however often it is presented again; a store changed
// since is drawn as it is now.
#include "host/WindowCompositor.h"
#include "platform/eagl/HeadlessDrawable.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/iOSGLContext.h"

#include <GLES2/gl2.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace vorel {
namespace {

constexpr int screenWidth = 64;
constexpr int screenHeight = 48;

struct Rgb {
    int r, g, b;
};

// The game's green (0.6 of 255), and that green under black at half alpha
// (128 of 255) and at a quarter (64).
constexpr Rgb game { 0, 153, 0 };
constexpr Rgb dimmedByHalf { 0, 76, 0 };
constexpr Rgb dimmedByQuarter { 0, 115, 0 };
constexpr Rgb white { 255, 255, 255 };
constexpr Rgb red { 255, 0, 0 };
constexpr Rgb blue { 0, 0, 255 };
// Blue at half alpha over the game's green.
constexpr Rgb blueOverGame { 0, 76, 128 };

Rgb pixelAt(const PresentedFrame& frame, int x, int y)
{
    const uint8_t* p = &frame.pixels[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
    return { p[0], p[1], p[2] };
}

// Blending rounds on the GPU: one step either way.
::testing::AssertionResult isNear(const PresentedFrame& frame, int x, int y, Rgb expected)
{
    if (frame.width != screenWidth || frame.height != screenHeight)
        return ::testing::AssertionFailure() << "a " << frame.width << "x" << frame.height << " frame";
    const Rgb p = pixelAt(frame, x, y);
    if (std::abs(p.r - expected.r) <= 1 && std::abs(p.g - expected.g) <= 1 && std::abs(p.b - expected.b) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << p.r << ", " << p.g << ", " << p.b
                                         << "; expected " << expected.r << ", " << expected.g << ", " << expected.b;
}

// A screen-wide window with a black cover at `alpha` and a white card.
struct CoverScreen {
    explicit CoverScreen(float alpha = 0.5f)
    {
        cover.setBackgroundColor({ 0, 0, 0, alpha });
        card.setBackgroundColor({ 1, 1, 1, 1 });
        window.addSubview(&cover);
        window.addSubview(&card);
        window.setHidden(false);
    }
    UIWindow window { CGRect { 0, 0, screenWidth, screenHeight } };
    UIView cover { CGRect { 0, 0, screenWidth, screenHeight } };
    UIView card { CGRect { 16, 12, 32, 24 } };
};

class WindowCompositorTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        ScreenMetrics::reset(nullptr);
        ScreenMetrics::setViewSize(float(screenWidth), float(screenHeight), 1);
        UIScreen::mainScreen().setBounds({ 0, 0, screenWidth, screenHeight });
        m_context = iOSGLContext::create();
        if (!m_context || !m_context->attachDrawableStorage(m_drawable))
            GTEST_SKIP() << "no OpenGL ES context";
        m_drawable.setCompositor(&m_compositor);
    }
    void TearDown() override
    {
        m_drawable.setCompositor(nullptr);
        if (m_context)
            m_context->makeCurrent();
        m_context = nullptr;
        ScreenMetrics::reset(nullptr);
    }

    // The game's frame, `colour` all over, presented; what was presented.
    const PresentedFrame& present(Rgb colour = game)
    {
        clear(colour);
        m_context->swapBuffers();
        return m_drawable.lastPresentedFrame();
    }
    // The game's renderbuffer cleared to `colour`, not presented.
    void clear(Rgb colour)
    {
        m_context->makeCurrent();
        glClearColor(float(colour.r) / 255, float(colour.g) / 255, float(colour.b) / 255, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const PresentedFrame& presentAgain()
    {
        EXPECT_TRUE(m_drawable.presentAgain());
        return m_drawable.lastPresentedFrame();
    }

    WindowCompositor m_compositor { [] { return nullptr; } };
    HeadlessDrawable m_drawable { screenWidth, screenHeight };
    std::unique_ptr<iOSGLContext> m_context;
};

struct Probe {
    int x, y;
    Rgb expected;
};

TEST_F(WindowCompositorTest, WindowsAreDrawnOverTheGamesFrame)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> show;
        std::vector<Probe> probes;
    } cases[] = {
        { "a cover with a card", [] { return std::make_shared<CoverScreen>(); },
            { { 2, 2, dimmedByHalf }, { 15, 11, dimmedByHalf }, { 48, 36, dimmedByHalf }, { 63, 47, dimmedByHalf },
                { 16, 12, white }, { 47, 35, white } } },
        { "a clear window with a block",
            [] {
                struct Screen {
                    UIWindow window { CGRect { 0, 0, screenWidth, screenHeight } };
                    UIView block { CGRect { 40, 4, 8, 8 } };
                };
                auto screen = std::make_shared<Screen>();
                screen->block.setBackgroundColor({ 1, 0, 0, 1 });
                screen->window.addSubview(&screen->block);
                screen->window.setHidden(false);
                return screen;
            },
            { { 2, 2, game }, { 39, 8, game }, { 40, 4, red }, { 47, 11, red }, { 63, 47, game } } },
        { "a half-transparent block with a line: a colour and a part sampled",
            [] {
                struct Screen {
                    UIWindow window { CGRect { 0, 0, screenWidth, screenHeight } };
                    UIView block { CGRect { 4, 4, 24, 20 } };
                    UIView line { CGRect { 6, 6, 1, 6 } };
                };
                auto screen = std::make_shared<Screen>();
                screen->block.setBackgroundColor({ 0, 0, 1, 0.5f });
                screen->line.setBackgroundColor({ 1, 1, 1, 1 });
                screen->block.addSubview(&screen->line);
                screen->window.addSubview(&screen->block);
                screen->window.setHidden(false);
                return screen;
            },
            { { 3, 3, game }, { 4, 4, blueOverGame }, { 12, 12, blueOverGame }, { 10, 12, white },
                { 10, 16, blueOverGame }, { 5, 22, blueOverGame }, { 25, 5, blueOverGame }, { 27, 23, blueOverGame },
                { 28, 23, game }, { 27, 24, game } } },
        { "a window the size of its card",
            [] {
                auto window = std::make_shared<UIWindow>(CGRect { 16, 12, 32, 24 });
                window->setBackgroundColor({ 1, 1, 1, 1 });
                window->setHidden(false);
                return window;
            },
            { { 2, 2, game }, { 15, 12, game }, { 16, 12, white }, { 47, 35, white }, { 48, 36, game } } },
        { "an alert over a cover",
            [] {
                struct Screen {
                    CoverScreen below;
                    UIWindow alert { CGRect { 24, 30, 16, 8 } };
                };
                auto screen = std::make_shared<Screen>();
                screen->alert.setBackgroundColor({ 0, 0, 1, 1 });
                screen->alert.setHidden(false);
                return screen;
            },
            { { 2, 2, dimmedByHalf }, { 20, 14, white }, { 24, 30, blue }, { 39, 37, blue }, { 40, 38, dimmedByHalf },
                { 30, 39, dimmedByHalf } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<void> shown = c.show();
        const PresentedFrame& frame = present();
        for (const Probe& probe : c.probes)
            EXPECT_TRUE(isNear(frame, probe.x, probe.y, probe.expected));
    }
    // With no window left the frame is the game's own.
    EXPECT_TRUE(isNear(present(), 20, 14, game));
}

TEST_F(WindowCompositorTest, PresentedAgainTheWindowsGoOverTheGamesFrameOnce)
{
    CoverScreen screen;
    EXPECT_TRUE(isNear(present(), 2, 2, dimmedByHalf));
    // The game has drawn something else since, and not presented it.
    clear(red);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PresentedFrame& frame = presentAgain();
        EXPECT_TRUE(isNear(frame, 2, 2, dimmedByHalf));
        EXPECT_TRUE(isNear(frame, 20, 14, white));
    }
    screen.card.setHidden(true);
    EXPECT_TRUE(isNear(presentAgain(), 20, 14, dimmedByHalf));
    screen.window.setHidden(true);
    EXPECT_TRUE(isNear(presentAgain(), 20, 14, game));
}

TEST_F(WindowCompositorTest, AChangedStoreIsDrawnAsItIsNow)
{
    CoverScreen screen;
    EXPECT_TRUE(isNear(present(), 3, 3, dimmedByHalf));
    // A dot on the cover, far from the card.
    UIView dot({ 2, 2, 4, 4 });
    dot.setBackgroundColor({ 1, 0, 0, 1 });
    screen.cover.addSubview(&dot);
    const PresentedFrame& dotted = present();
    EXPECT_TRUE(isNear(dotted, 3, 3, red));
    EXPECT_TRUE(isNear(dotted, 10, 10, dimmedByHalf));
    EXPECT_TRUE(isNear(dotted, 20, 14, white));
    // The cover of another colour: drawn anew as a whole.
    screen.cover.setBackgroundColor({ 0, 0, 0, 0.25f });
    const PresentedFrame& lighter = present();
    EXPECT_TRUE(isNear(lighter, 10, 10, dimmedByQuarter));
    EXPECT_TRUE(isNear(lighter, 3, 3, red));
    EXPECT_TRUE(isNear(lighter, 20, 14, white));
    dot.removeFromSuperview();
    screen.card.removeFromSuperview();
    const PresentedFrame& bare = present();
    EXPECT_TRUE(isNear(bare, 3, 3, dimmedByQuarter));
    EXPECT_TRUE(isNear(bare, 20, 14, dimmedByQuarter));
}

} // namespace
} // namespace vorel

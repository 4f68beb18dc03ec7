// Frames in the host's window on a real X display (an Xvfb server the test
// starts): the window shows what the headless screen shows for the same page,
// before and after a resize; frames reach it on the GPU, without reading
// pixels back, unless the host draws over them or they come from a context
// made before the window; contexts made on the window's display outlive it.
// The program replaces glReadPixels with a counting one in front of GL's, so
// every read-back of the real code is seen, and the global operator new, to
// count what frames in the window allocate. Skips when no display can be
// started.
#include "host/HostWindow.h"
#include "host/ViewsOverlay.h"
#include "platform/eagl/EAGLContext.h"
#include "platform/eagl/GLHandle.h"
#include "platform/eagl/OffscreenFramebuffer.h"
#include "platform/eagl/ScopedCurrentContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/ScreenMetrics.h"
#include "tests/rt2/iOS/SteppedPlayer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/XWindowImage.h"
#include "tests/support/XvfbDisplay.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <array>
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <optional>

namespace {

std::atomic<uint64_t> s_pixelReads { 0 };

} // namespace

extern "C" void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    using Function = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    static const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "glReadPixels"));
    s_pixelReads.fetch_add(1, std::memory_order_relaxed);
    next(x, y, width, height, format, type, pixels);
}

namespace vorel::test {
namespace {

// Every frame the same: dark blue, a red block in the top-left corner and a
// green one in the bottom-right (so that a flipped or shifted frame shows).
constexpr const char* scenePage = R"HTML(<html><body><script>
var canvas = document.createElement('canvas');
canvas.width = 320; canvas.height = 240;
document.body.appendChild(canvas);
var gl = canvas.getContext('webgl');
function block(x, y, r, g, b) {
    gl.scissor(x, y, 80, 60);
    gl.clearColor(r, g, b, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
}
function frame() {
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(0, 0, 0.5, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.SCISSOR_TEST);
    block(0, 180, 1, 0, 0);
    block(240, 0, 0, 1, 0);
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>)HTML";

// Enough frames after a change for the X server to have every frame
// presented before the last few (the frames are all the same).
constexpr int settleFrames = 8;

std::vector<uint8_t> rgbOf(const PresentedFrame& frame)
{
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i + 3 < frame.pixels.size(); i += 4)
        rgb.insert(rgb.end(), frame.pixels.begin() + std::ptrdiff_t(i), frame.pixels.begin() + std::ptrdiff_t(i) + 3);
    return rgb;
}

// Where two images of one size first differ, for failure messages.
std::string firstDifference(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual, int width)
{
    for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
        if (expected[i] != actual[i]) {
            const size_t pixel = i / 3;
            return "pixel (" + std::to_string(pixel % size_t(width)) + ", " + std::to_string(pixel / size_t(width))
                + ") channel " + std::to_string(i % 3) + ": " + std::to_string(expected[i]) + " expected, "
                + std::to_string(actual[i]) + " shown";
        }
    }
    return expected.size() == actual.size() ? "none" : "the sizes differ";
}

class WindowPresentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_display.isRunning())
            GTEST_SKIP() << "no X display for a window: " << m_display.failure();
        m_displayVariable.emplace(m_display.name());
        // The surfaceless display stays open for the whole program, which
        // keeps Mesa's driver loaded while the window's display comes and goes.
        ASSERT_TRUE(EGLDisplayConnection::shared());
        m_server.route("/game/index.html", TestResponse::withBody(scenePage));
    }
    void TearDown() override
    {
        if (!m_display.isRunning())
            return;
        UIScreen::mainScreen().reset();
        UIApplication::sharedApplication().reset();
        ScreenMetrics::reset(nullptr);
        m_displayVariable.reset();
    }

    // A screen of `width` x `height` points at one pixel a point, as the host sets it.
    static void setScreen(int width, int height)
    {
        UIScreen::mainScreen().setBounds({ 0, 0, float(width), float(height) });
        UIScreen::mainScreen().setNativeScale(1);
        ScreenMetrics::reset(nullptr);
    }

    // The page's frame on a headless screen of that size.
    PresentedFrame headlessFrame(int width, int height)
    {
        setScreen(width, height);
        SteppedPlayer player(pageUrl(), width, height);
        EXPECT_TRUE(player.frameUntilRunning()) << "the page never drew headless";
        for (int frame = 0; frame < settleFrames; ++frame)
            player.frame();
        return player.screen().lastPresentedFrame();
    }

    std::unique_ptr<HostWindow> openWindow(int width, int height)
    {
        setScreen(width, height);
        auto window = HostWindow::open("vorel test", width, height);
        EXPECT_TRUE(window) << "a window on " << m_display.name();
        return window;
    }

    std::string pageUrl() { return m_server.url("/game/index.html"); }

private:
    XvfbDisplay m_display;
    std::optional<DisplayVariableScope> m_displayVariable;
    TestHttpServer m_server;
};

TEST_F(WindowPresentTest, TheWindowShowsTheHeadlessFrameAndFollowsAResize)
{
    const PresentedFrame small = headlessFrame(320, 240);
    const PresentedFrame large = headlessFrame(400, 300);
    ASSERT_EQ(320, small.width);
    ASSERT_EQ(400, large.width);

    auto window = openWindow(320, 240);
    ASSERT_TRUE(window);
    SteppedPlayer player(pageUrl(), 320, 240, { .screen = &window->drawable() });
    window->setOverlay(viewsOverlay(player.platform()));
    ASSERT_TRUE(player.frameUntilRunning()) << "the page never drew in the window";

    struct {
        const char* name;
        const PresentedFrame& expected;
    } steps[] = { { "as opened", small }, { "resized", large } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int width = step.expected.width;
        const int height = step.expected.height;
        if (window->drawable().width() != width) {
            SDL_SetWindowSize(window->sdlWindow(), width, height);
            ASSERT_TRUE(RunLoop::main().runUntil(
                [&] {
                    window->serveEvents(*player.platform());
                    return UIScreen::mainScreen().bounds() == CGRect { 0, 0, float(width), float(height) };
                },
                10))
                << "the resize did not arrive";
        }
        for (int frame = 0; frame < settleFrames; ++frame)
            player.frame();

        const XWindowImage shown = captureXWindow(window->sdlWindow());
        ASSERT_EQ(width, shown.width);
        ASSERT_EQ(height, shown.height);
        const std::vector<uint8_t> expected = rgbOf(step.expected);
        EXPECT_TRUE(shown.rgb == expected) << "first difference: " << firstDifference(expected, shown.rgb, width);
        const PresentedFrame& kept = window->lastPresentedFrame();
        EXPECT_EQ(width, kept.width);
        EXPECT_TRUE(kept.pixels == step.expected.pixels) << "the kept frame is the frame shown";
    }
}

// While the host draws nothing over the game, frames reach the window with
// no read-back; the FPS board is drawn over each frame, so those frames are
// read back, one read a frame. Either way a warm frame allocates nothing: the
// board's labels keep their layout while their text stays the same (with the
// clock stepped by hand, the rates settle within the first two seconds).
TEST_F(WindowPresentTest, FramesAreReadBackOnlyWhenTheHostDrawsOverThem)
{
    struct {
        const char* name;
        bool showFPS;
        uint64_t readsPerFrame;
    } cases[] = { { "nothing over the game", false, 0 }, { "the FPS board over it", true, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = openWindow(320, 240);
        ASSERT_TRUE(window);
        SteppedPlayer player(pageUrl(), 320, 240, { .showFPS = c.showFPS, .screen = &window->drawable() });
        window->setOverlay(viewsOverlay(player.platform()));
        ASSERT_TRUE(player.frameUntilRunning()) << "the page never drew in the window";
        constexpr int warmFrames = 120;
        for (int frame = 0; frame < warmFrames; ++frame)
            player.frame();

        constexpr int measured = 30;
        s_pixelReads = 0;
        AllocationCounter allocations;
        for (int frame = 0; frame < measured; ++frame)
            player.frame();
        allocations.stop();
        EXPECT_EQ(c.readsPerFrame * measured, s_pixelReads.load());
        EXPECT_EQ(0u, allocations.count()) << "allocations in " << measured << " frames, the first from:\n"
                                           << allocations.traces();

        const XWindowImage shown = captureXWindow(window->sdlWindow());
        ASSERT_EQ(320, shown.width);
        // The bottom-right block is the game's in both cases.
        const size_t corner = (size_t(239) * 320 + 319) * 3;
        EXPECT_EQ(0, shown.rgb[corner]);
        EXPECT_EQ(255, shown.rgb[corner + 1]);
        EXPECT_EQ(0, shown.rgb[corner + 2]);
        // The top-left block is the game's red, with the board's white text over it when it is shown.
        int notRed = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 80; ++x) {
                const uint8_t* pixel = &shown.rgb[(size_t(y) * 320 + size_t(x)) * 3];
                notRed += pixel[0] != 255 || pixel[1] != 0 || pixel[2] != 0;
            }
        }
        EXPECT_EQ(c.showFPS, notRed > 20) << notRed << " pixels of the top-left block are not the game's red";
    }
}

// A frame the host draws over is read when the next frame is presented, or
// when a host tick finds it has waited a whole tick; it is then drawn over and
// shown. The overlay records the frames it is drawn over, in order.
TEST_F(WindowPresentTest, AFrameDrawnOverIsShownOneFrameLate)
{
    auto window = openWindow(64, 48);
    ASSERT_TRUE(window);
    std::vector<int> shownReds;
    window->setOverlay({ [] { return true; },
        [&](std::span<uint8_t> rgba, int, int) { shownReds.push_back(rgba.empty() ? -1 : rgba[0]); } });
    auto context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    ASSERT_TRUE(context);
    ScopedCurrentContext current(context.get());
    GLFramebuffer framebuffer = GLFramebuffer::generate();
    GLRenderbuffer renderbuffer = GLRenderbuffer::generate();
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, &window->drawable()));
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer.get());
    auto present = [&](int red) {
        glClearColor(float(red) / 255, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    };
    s_pixelReads = 0;

    present(51);
    EXPECT_EQ(0u, s_pixelReads.load()) << "the frame just drawn is not waited for";
    EXPECT_TRUE(shownReds.empty());
    present(102);
    EXPECT_EQ(1u, s_pixelReads.load());
    EXPECT_EQ((std::vector<int> { 51 }), shownReds) << "the previous frame is shown";
    window->showWaitingFrame();
    EXPECT_EQ((std::vector<int> { 51 }), shownReds) << "the tick right after a present leaves the frame be";
    window->showWaitingFrame();
    EXPECT_EQ((std::vector<int> { 51, 102 }), shownReds) << "a frame that waited a tick is shown";
    window->showWaitingFrame();
    present(153);
    EXPECT_EQ(2u, s_pixelReads.load()) << "a shown frame is not read again";
    EXPECT_EQ((std::vector<int> { 51, 102 }), shownReds);

    const PresentedFrame& last = window->lastPresentedFrame();
    ASSERT_EQ(64, last.width);
    EXPECT_EQ(153, last.pixels[0]) << "asking for the last frame reads it";
    EXPECT_EQ((std::vector<int> { 51, 102, 153 }), shownReds) << "and shows it";
    EXPECT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
}

// Contexts made before the window live on the surfaceless display, which has
// no windows: their frames still reach it, as pixels. Contexts made while it
// is open live on its display, swap into it and outlive it.
TEST_F(WindowPresentTest, ContextsMadeBeforeTheWindowShowTheirFramesAsPixels)
{
    struct {
        const char* name;
        bool madeBeforeTheWindow;
        uint64_t readsPerFrame;
    } cases[] = { { "made before the window", true, 1 }, { "made while it is open", false, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EAGLContext> context;
        if (c.madeBeforeTheWindow)
            context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
        auto window = openWindow(64, 48);
        ASSERT_TRUE(window);
        if (!c.madeBeforeTheWindow)
            context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
        ASSERT_TRUE(context);
        {
            ScopedCurrentContext current(context.get());
            ASSERT_TRUE(current.isCurrent());
            GLFramebuffer framebuffer = GLFramebuffer::generate();
            GLRenderbuffer renderbuffer = GLRenderbuffer::generate();
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer.get());
            ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, &window->drawable()));
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer.get());
            constexpr int frames = 4;
            s_pixelReads = 0;
            for (int frame = 0; frame < frames; ++frame) {
                SCOPED_TRACE(frame);
                glDisable(GL_SCISSOR_TEST);
                glClearColor(1, 0.5f, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                // The game's state, which presenting leaves alone and does not obey.
                glEnable(GL_SCISSOR_TEST);
                glScissor(5, 6, 7, 8);
                glViewport(1, 2, 3, 4);
                ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
                GLint bound = 0;
                glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
                EXPECT_EQ(GLint(framebuffer.get()), bound);
                EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
                std::array<GLint, 4> box {};
                glGetIntegerv(GL_SCISSOR_BOX, box.data());
                EXPECT_EQ((std::array<GLint, 4> { 5, 6, 7, 8 }), box);
                glGetIntegerv(GL_VIEWPORT, box.data());
                EXPECT_EQ((std::array<GLint, 4> { 1, 2, 3, 4 }), box);
            }
            // Each frame read is read when the next one is presented.
            EXPECT_EQ(c.readsPerFrame * (frames - 1), s_pixelReads.load());

            const XWindowImage shown = captureXWindow(window->sdlWindow());
            ASSERT_EQ(64 * 48 * 3, int(shown.rgb.size()));
            for (size_t at : { size_t(0), shown.rgb.size() / 2 / 3 * 3, shown.rgb.size() - 3 }) {
                SCOPED_TRACE(at);
                EXPECT_EQ(255, shown.rgb[at]);
                EXPECT_NEAR(128, shown.rgb[at + 1], 1);
                EXPECT_EQ(0, shown.rgb[at + 2]);
            }
            ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
        }
        window.reset();
        // Its display outlives the window: the context still draws and reads.
        ScopedCurrentContext current(context.get());
        ASSERT_TRUE(current.isCurrent());
        auto offscreen = OffscreenFramebuffer::create(4, 4);
        ASSERT_TRUE(offscreen);
        glBindFramebuffer(GL_FRAMEBUFFER, offscreen->framebuffer());
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const std::vector<uint8_t> pixels = offscreen->readPixels();
        ASSERT_EQ(64u, pixels.size());
        EXPECT_EQ(255, pixels[1]);
    }
}

} // namespace
} // namespace vorel::test

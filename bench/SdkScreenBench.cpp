// SDK screens over the game, per frame at 1280 × 720, on an offscreen Mesa
// context (headless) and in the host's window on an Xvfb display: the game's
// frame alone (a clear, presented), the same under an unchanged SDK screen (a
// 50 % dimming cover, a 300 × 270 card, ten labels and an image: after the
// first frame the cover and the card's plain background are constant
// colours, and only the cells with text or the image are sampled),
// and under a toast that fades (only the toast's box is redrawn and
// uploaded). One iteration is one frame ending in glFinish; headless, as in
// the host, no frame is read, so none is composed. Also: building that screen
// from a layout file against building it in code.
#include "bench/BenchScreen.h"
#include "host/HostWindow.h"
#include "host/WindowCompositor.h"
#include "platform/eagl/GLHandle.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/XvfbDisplay.h"

#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

using namespace vorel;

namespace {

constexpr int screenWidth = 1280;
constexpr int screenHeight = 720;

// The screen built in code: cover, card, ten labels, an image.
struct CodeScreen {
    UIWindow window { CGRect { 0, 0, screenWidth, screenHeight } };
    UIView cover { CGRect { 0, 0, screenWidth, screenHeight } };
    UIView card { CGRect { 490, 225, 300, 270 } };
    std::vector<std::unique_ptr<UILabel>> labels;
    UIImageView image { CGRect { 130, 10, 40, 40 },
        std::make_shared<const UIImage>(40, 40, std::vector<uint8_t>(40 * 40 * 4, 200)) };

    CodeScreen()
    {
        cover.setBackgroundColor({ 0, 0, 0, 0.5f });
        card.setBackgroundColor({ 1, 1, 1, 1 });
        CALayerStyle style;
        style.cornerRadius = 8;
        style.masksToBounds = true;
        card.setLayer(style);
        window.addSubview(&cover);
        window.addSubview(&card);
        card.addSubview(&image);
        for (int i = 0; i < 10; ++i) {
            auto label = std::make_unique<UILabel>(CGRect { 20, 60 + 20 * float(i), 260, 18 });
            label->setText("账号 " + std::to_string(i) + " 已登录");
            label->setFont(UIFont::systemFontOfSize(14));
            card.addSubview(label.get());
            labels.push_back(std::move(label));
        }
    }
};

// The offscreen screen.
class HeadlessScreen {
public:
    HeadlessScreen()
        : m_screen(screenWidth, screenHeight)
    {
    }
    iOSGLContext* context() const { return m_screen.context(); }
    EAGLDrawable& drawable() { return m_screen.drawable(); }
    const char* failure() const { return "no OpenGL ES 2 context"; }

private:
    bench::BenchScreen m_screen;
};

// The host's window on an Xvfb display, the game's context presenting to it
// (on the GPU, as the host does while no overlay is shown).
class WindowScreen {
public:
    WindowScreen()
    {
        if (!m_display.isRunning()) {
            m_failure = "no X display: " + m_display.failure();
            return;
        }
        m_displayVariable.emplace(m_display.name());
        ScreenMetrics::reset(nullptr);
        ScreenMetrics::setViewSize(float(screenWidth), float(screenHeight), 1);
        m_window = HostWindow::open("sdk screen bench", screenWidth, screenHeight);
        if (!m_window) {
            m_failure = "no window on " + m_display.name();
            return;
        }
        m_context = iOSGLContext::create();
        if (m_context && !m_context->attachDrawableStorage(m_window->drawable()))
            m_context = nullptr;
        if (!m_context)
            m_failure = "no OpenGL ES context on the window's display";
    }
    ~WindowScreen()
    {
        if (m_context)
            m_context->makeCurrent();
        m_context = nullptr;
        m_window = nullptr;
        ScreenMetrics::reset(nullptr);
    }
    WindowScreen(const WindowScreen&) = delete;
    WindowScreen& operator=(const WindowScreen&) = delete;

    iOSGLContext* context() const { return m_context.get(); }
    EAGLDrawable& drawable() { return m_window->drawable(); }
    const char* failure() const { return m_failure.c_str(); }

private:
    test::XvfbDisplay m_display;
    std::optional<test::DisplayVariableScope> m_displayVariable;
    std::unique_ptr<HostWindow> m_window;
    std::unique_ptr<iOSGLContext> m_context;
    std::string m_failure;
};

// A screen with the compositor on its drawable.
template <typename Screen> class CompositedScreen {
public:
    CompositedScreen()
        : m_compositor([] { return nullptr; })
    {
        UIScreen::mainScreen().setBounds({ 0, 0, screenWidth, screenHeight });
        if (m_screen.context())
            m_screen.drawable().setCompositor(&m_compositor);
    }
    ~CompositedScreen()
    {
        if (m_screen.context())
            m_screen.drawable().setCompositor(nullptr);
    }

    // False, with the reason given to `state`, when there is no screen.
    bool isReady(benchmark::State& state) const
    {
        if (m_screen.context())
            return true;
        state.SkipWithError(m_screen.failure());
        return false;
    }
    // The game's frame: a clear, presented (the compositor draws over it), finished.
    void frame()
    {
        glClearColor(0.1f, 0.3f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        m_screen.context()->swapBuffers();
        glFinish();
    }

private:
    // Declared first, so it goes after the screen's context, as its drawable's
    // compositor must.
    WindowCompositor m_compositor;
    Screen m_screen;
};

template <typename Screen> void BM_GameAlone(benchmark::State& state)
{
    CompositedScreen<Screen> screen;
    if (!screen.isReady(state))
        return;
    for (auto _ : state)
        screen.frame();
}
BENCHMARK_TEMPLATE(BM_GameAlone, HeadlessScreen)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_GameAlone, WindowScreen)->Unit(benchmark::kMillisecond);

template <typename Screen> void BM_GameUnderUnchangedSdkScreen(benchmark::State& state)
{
    CompositedScreen<Screen> screen;
    if (!screen.isReady(state))
        return;
    CodeScreen sdk;
    screen.frame(); // the store's first, whole drawing
    for (auto _ : state)
        screen.frame();
}
BENCHMARK_TEMPLATE(BM_GameUnderUnchangedSdkScreen, HeadlessScreen)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_GameUnderUnchangedSdkScreen, WindowScreen)->Unit(benchmark::kMillisecond);

template <typename Screen> void BM_GameUnderFadingToast(benchmark::State& state)
{
    CompositedScreen<Screen> screen;
    if (!screen.isReady(state))
        return;
    CodeScreen sdk;
    UIView toast(CGRect { 560, 400, 160, 40 });
    toast.setBackgroundColor({ 0, 0, 0, 1 });
    UILabel text(CGRect { 10, 10, 140, 20 });
    text.setText("登录成功");
    text.setTextColor({ 1, 1, 1, 1 });
    toast.addSubview(&text);
    sdk.window.addSubview(&toast);
    screen.frame();
    float alpha = 1;
    for (auto _ : state) {
        alpha = alpha > 0.05f ? alpha - 0.01f : 1;
        toast.setAlpha(alpha);
        screen.frame();
    }
}
BENCHMARK_TEMPLATE(BM_GameUnderFadingToast, HeadlessScreen)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_GameUnderFadingToast, WindowScreen)->Unit(benchmark::kMillisecond);

// The work that puts a frame in the window, alone at 1280 × 720, without
// the window's own cost (on Xvfb most of a frame goes to the X server): the
// blit of the game's frame (the game alone), against that blit and the
// compositor's drawing of the unchanged SDK screen over it. The target is
// BGRA, as a window's surface on Mesa is. One iteration ends in glFinish.
class FramePass {
public:
    FramePass()
        : m_compositor([] { return nullptr; })
    {
        UIScreen::mainScreen().setBounds({ 0, 0, screenWidth, screenHeight });
        if (!m_screen.context())
            return;
        m_screen.context()->makeCurrent();
        for (auto [target, format] : { std::pair { &m_frame, GL_RGBA }, std::pair { &m_shown, GL_BGRA_EXT } }) {
            target->texture = GLTexture::generate();
            glBindTexture(GL_TEXTURE_2D, target->texture.get());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), screenWidth, screenHeight, 0, GLenum(format),
                GL_UNSIGNED_BYTE, nullptr);
            target->framebuffer = GLFramebuffer::generate();
            glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer.get());
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->texture.get(), 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_frame.framebuffer.get());
        glClearColor(0.1f, 0.3f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~FramePass()
    {
        if (m_screen.context())
            m_screen.context()->makeCurrent();
    }
    FramePass(const FramePass&) = delete;
    FramePass& operator=(const FramePass&) = delete;

    bool isReady(benchmark::State& state) const
    {
        if (m_screen.context())
            return true;
        state.SkipWithError("no OpenGL ES 2 context");
        return false;
    }
    void prepare() { m_compositor.prepare(screenWidth, screenHeight); }
    // The frame blitted into the target, then, with `drawsOver`, drawn over.
    void pass(bool drawsOver)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frame.framebuffer.get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_shown.framebuffer.get());
        glBlitFramebuffer(
            0, 0, screenWidth, screenHeight, 0, 0, screenWidth, screenHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (drawsOver) {
            glBindFramebuffer(GL_FRAMEBUFFER, m_shown.framebuffer.get());
            glViewport(0, 0, screenWidth, screenHeight);
            m_compositor.draw(screenWidth, screenHeight);
        }
        glFinish();
    }

private:
    struct Target {
        GLTexture texture;
        GLFramebuffer framebuffer;
    };
    WindowCompositor m_compositor;
    bench::BenchScreen m_screen { screenWidth, screenHeight };
    // Declared after the screen, so they go while its context is current.
    Target m_frame;
    Target m_shown;
};

void BM_FramePassAlone(benchmark::State& state)
{
    FramePass pass;
    if (!pass.isReady(state))
        return;
    for (auto _ : state)
        pass.pass(false);
}
BENCHMARK(BM_FramePassAlone)->Unit(benchmark::kMillisecond);

void BM_FramePassUnderUnchangedSdkScreen(benchmark::State& state)
{
    FramePass pass;
    if (!pass.isReady(state))
        return;
    CodeScreen sdk;
    pass.prepare();
    for (auto _ : state)
        pass.pass(true);
}
BENCHMARK(BM_FramePassUnderUnchangedSdkScreen)->Unit(benchmark::kMillisecond);

constexpr const char* screenLayout = R"({ "views": [
  { "class": "UIView", "frame": [0, 0, 1280, 720], "backgroundColor": "#00000080" },
  { "class": "UIView", "frame": [490, 225, 300, 270], "backgroundColor": "#FFFFFF", "cornerRadius": 8,
    "clipsToBounds": true, "subviews": [
      { "class": "UILabel", "frame": [20, 60, 260, 18], "text": "账号 0 已登录", "fontSize": 14 },
      { "class": "UILabel", "frame": [20, 80, 260, 18], "text": "账号 1 已登录", "fontSize": 14 },
      { "class": "UILabel", "frame": [20, 100, 260, 18], "text": "账号 2 已登录", "fontSize": 14 },
      { "class": "UILabel", "frame": [20, 120, 260, 18], "text": "账号 3 已登录", "fontSize": 14 },
      { "class": "UILabel", "frame": [20, 140, 260, 18], "text": "账号 4 已登录", "fontSize": 14 },
      { "class": "UILabel", "frame": [20, 160, 260, 18], "text": "账号 5 已登录", "fontSize": 14 },
      { "class": "UILabel", "frame": [20, 180, 260, 18], "text": "账号 6 已登录", "fontSize": 14 },
      { "class": "UILabel", "frame": [20, 200, 260, 18], "text": "账号 7 已登录", "fontSize": 14 },
      { "class": "UILabel", "frame": [20, 220, 260, 18], "text": "账号 8 已登录", "fontSize": 14 },
      { "class": "UILabel", "frame": [20, 240, 260, 18], "text": "账号 9 已登录", "fontSize": 14 },
      { "class": "UIImageView", "frame": [130, 10, 40, 40] } ] }
] })";

void BM_BuildScreenInCode(benchmark::State& state)
{
    for (auto _ : state) {
        CodeScreen screen;
        benchmark::DoNotOptimize(screen.labels.size());
    }
}
BENCHMARK(BM_BuildScreenInCode)->Unit(benchmark::kMicrosecond);

void BM_LoadScreenFromLayoutFile(benchmark::State& state)
{
    const auto file
        = std::filesystem::temp_directory_path() / ("sdk-screen-bench-" + std::to_string(getpid()) + ".json");
    std::ofstream(file) << screenLayout;
    for (auto _ : state) {
        auto layout = UILayout::loadNib(file, nullptr);
        if (!layout) {
            state.SkipWithError(layout.status().message().c_str());
            break;
        }
        benchmark::DoNotOptimize((*layout)->topLevelViews().size());
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadScreenFromLayoutFile)->Unit(benchmark::kMicrosecond);

} // namespace

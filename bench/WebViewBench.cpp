// A web page in an SDK window over the game, at 1280 × 720 on an offscreen
// Mesa context, the page rendered by WebKitGTK on an Xvfb display and served
// from a loopback server: the time from asking for the page to the first
// frame that shows it; the game's frame (a clear, presented, then one pass
// of the main run loop, which also runs WebKit) under that page while it
// animates; and the same frame with no page, for comparison.
#include "bench/BenchScreen.h"
#include "host/WindowCompositor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowBackingStore.h"
#include "platform/webkit/WKWebView.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/XvfbDisplay.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace vorel;

namespace {

constexpr int screenWidth = 1280;
constexpr int screenHeight = 720;
// The web view's rectangle in the SDK window.
constexpr CGRect pageFrame { 240, 60, 800, 600 };

// A page with a coloured block at its top left and a box that turns without end.
constexpr const char* page = R"(<!DOCTYPE html><html><head><style>
@keyframes turn { from { transform: rotate(0deg); } to { transform: rotate(360deg); } }
#spin { width: 120px; height: 120px; margin: 40px; background: #3070d0; animation: turn 1s linear infinite; }
</style></head><body style="margin:0;background:#fff">
<div style="width:100px;height:100px;background:#00c000"></div><div id="spin"></div>
<p>用户协议 · 客服中心</p></body></html>)";

// GTK opens its display once per process: one Xvfb for the whole program.
bool hasDisplay()
{
    static vorel::test::XvfbDisplay display;
    static const bool pointed = display.isRunning() && setenv("DISPLAY", display.name().c_str(), 1) == 0;
    return pointed;
}

vorel::test::TestHttpServer& pageServer()
{
    static vorel::test::TestHttpServer server;
    static const bool routed = [] {
        server.route("/page", vorel::test::TestResponse::withBody(page));
        return true;
    }();
    (void)routed;
    return server;
}

class CompositedScreen {
public:
    CompositedScreen()
        : m_compositor([] { return nullptr; })
        , m_screen(screenWidth, screenHeight)
    {
        UIScreen::mainScreen().setBounds({ 0, 0, screenWidth, screenHeight });
        m_screen.drawable().setCompositor(&m_compositor);
    }

    bool isReady() const { return m_screen.context() != nullptr; }
    // One frame of the game: the run loop's pass (WebKit's work with it),
    // then a clear, presented (the compositor draws the windows over it), finished.
    void frame()
    {
        RunLoop::main().runOnce();
        glClearColor(0.1f, 0.3f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        m_screen.context()->swapBuffers();
        glFinish();
    }

private:
    WindowCompositor m_compositor;
    bench::BenchScreen m_screen;
};

// The SDK's window with a web view.
struct PageWindow {
    UIWindow window { CGRect { 0, 0, screenWidth, screenHeight } };
    WKWebView webView { pageFrame };

    PageWindow()
    {
        window.addSubview(&webView);
        window.makeKeyAndVisible();
    }
    // Whether the window's pixels show the page's green block.
    bool showsPage()
    {
        const UIWindowBackingStore& store = UIWindowBackingStore::of(window);
        const int x = int(pageFrame.x) + 50;
        const int y = int(pageFrame.y) + 50;
        if (!store.pixels() || x >= store.width() || y >= store.height())
            return false;
        const uint8_t* p = store.pixels() + size_t(y) * size_t(store.stride()) + size_t(x) * 4;
        return p[2] < 40 && p[1] > 160 && p[0] < 40;
    }
};

void BM_GameAlone(benchmark::State& state)
{
    CompositedScreen screen;
    if (!screen.isReady()) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    for (auto _ : state)
        screen.frame();
}
BENCHMARK(BM_GameAlone)->Unit(benchmark::kMillisecond);

void BM_WebPageTimeToFirstPaint(benchmark::State& state)
{
    if (!hasDisplay()) {
        state.SkipWithError("no X display for WebKit");
        return;
    }
    CompositedScreen screen;
    if (!screen.isReady()) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    for (auto _ : state) {
        PageWindow sdk;
        sdk.webView.loadRequest(platform::MutableURLRequest(pageServer().url("/page")));
        int frames = 0;
        // The game goes on drawing while the page loads; a page that never shows ends the run.
        while (!sdk.showsPage()) {
            if (++frames > 100000) {
                state.SkipWithError("the page never showed");
                return;
            }
            screen.frame();
        }
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_WebPageTimeToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_GameUnderAnimatingWebPage(benchmark::State& state)
{
    if (!hasDisplay()) {
        state.SkipWithError("no X display for WebKit");
        return;
    }
    CompositedScreen screen;
    if (!screen.isReady()) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    PageWindow sdk;
    sdk.webView.loadRequest(platform::MutableURLRequest(pageServer().url("/page")));
    for (int frames = 0; !sdk.showsPage(); ++frames) {
        if (frames > 100000) {
            state.SkipWithError("the page never showed");
            return;
        }
        screen.frame();
    }
    for (auto _ : state)
        screen.frame();
}
BENCHMARK(BM_GameUnderAnimatingWebPage)->Unit(benchmark::kMillisecond);

} // namespace

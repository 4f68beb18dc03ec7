// A frame of the host's screen with the platform's login window over the
// game, against the game alone, headless at 960 × 540 on an offscreen Mesa
// context: the game's frame is a clear, presented, and the compositor brings
// the application's windows (the SDK's window over the game and the login
// window with its dimming cover and card) up to date; headless, they are
// drawn over the frame only when it is read. One iteration is one
// frame ending in glFinish. The login window waits for input (no kept
// account), so after its first frame nothing in it changes.
#include "bench/BenchScreen.h"
#include "host/WindowCompositor.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ManualWallClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorel;

constexpr int screenWidth = 960;
constexpr int screenHeight = 540;

class LoginScreen {
public:
    LoginScreen()
        : m_compositor([] { return nullptr; })
    {
        UIScreen::mainScreen().setBounds({ 0, 0, screenWidth, screenHeight });
        if (m_screen.context())
            m_screen.drawable().setCompositor(&m_compositor);
    }
    ~LoginScreen()
    {
        PLLoginVC::dropShown();
        PLSdkContext::stop();
        PLSDKResources::setApplicationBundle({});
        if (m_screen.context())
            m_screen.drawable().setCompositor(nullptr);
        UIScreen::mainScreen().reset();
    }
    LoginScreen(const LoginScreen&) = delete;
    LoginScreen& operator=(const LoginScreen&) = delete;

    bool isReady(benchmark::State& state) const
    {
        if (m_screen.context())
            return true;
        state.SkipWithError("no OpenGL ES 2 context");
        return false;
    }
    // The login window over the game, at rest after its card came in.
    void openLogin()
    {
        PLSdkContext::start(m_runLoop, m_wallClock, ApplicationPaths(m_folder.path(), m_folder.path() / "data"), {});
        PLSDKResources::setApplicationBundle(VOREL_SDK_APP_BUNDLE);
        m_gameWindow.setOpaque(true);
        m_gameWindow.makeKeyAndVisible();
        PLLoginVC::loadAlterLoginVCResultSuccessFailed(nullptr, nullptr);
        for (int step = 0; step < 10; ++step) {
            m_clock.advance(0.1);
            m_runLoop.runUntilIdle();
        }
    }
    void frame()
    {
        glClearColor(0.1f, 0.5f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        m_screen.context()->swapBuffers();
        glFinish();
    }

private:
    test::TempDir m_folder;
    ManualClock m_clock;
    RunLoop m_runLoop { m_clock };
    ManualWallClock m_wallClock { 1700000000 };
    // Declared before the screen, so it goes after the screen's context, as
    // its drawable's compositor must.
    WindowCompositor m_compositor;
    bench::BenchScreen m_screen { screenWidth, screenHeight };
    UIWindow m_gameWindow { CGRect { 0, 0, screenWidth, screenHeight } };
};

void BM_GameAlone(benchmark::State& state)
{
    LoginScreen screen;
    if (!screen.isReady(state))
        return;
    for (auto _ : state)
        screen.frame();
}
BENCHMARK(BM_GameAlone)->Unit(benchmark::kMillisecond);

void BM_GameUnderLoginWindow(benchmark::State& state)
{
    LoginScreen screen;
    if (!screen.isReady(state))
        return;
    screen.openLogin();
    if (!PLLoginVC::shown()) {
        state.SkipWithError("the login window did not open");
        return;
    }
    screen.frame(); // the windows' first, whole drawing
    for (auto _ : state)
        screen.frame();
}
BENCHMARK(BM_GameUnderLoginWindow)->Unit(benchmark::kMillisecond);

} // namespace

// A drag of the floating helper button: 1,000 touch moves through the view
// tree's hit-testing, each starting the button's move animation (and
// cancelling the last one), beside the same touches on a view whose move
// handler does nothing. A move must cost far less than a frame.
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ManualWallClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <stb_image_write.h>
#include <vector>

namespace {

using namespace vorel;

constexpr int movesPerDrag = 1000;

// The SDK on a manual clock over an opaque key window of 375 × 667 points,
// with the button's images in its resource bundle.
class Screen {
public:
    Screen()
    {
        UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
        m_window.setOpaque(true);
        m_window.makeKeyAndVisible();
        const auto images = m_folder.path() / "bundle" / "PLSDK.bundle";
        std::filesystem::create_directories(images);
        std::vector<uint8_t> pixels(60 * 60 * 4, 180);
        for (const char* name : { "pl_suIcon_left.png", "pl_suIcon_right.png", "pl_suIcon_center.png" })
            stbi_write_png((images / name).c_str(), 60, 60, 4, pixels.data(), 60 * 4);
        PLSDKResources::setApplicationBundle(m_folder.path() / "bundle");
        PLSdkContext::start(m_loop, m_wallClock, ApplicationPaths(m_folder.path() / "bundle", m_folder.path() / "data"),
            PlatformSettings {});
    }
    ~Screen()
    {
        PLSdkContext::stop();
        PLSDKResources::setApplicationBundle({});
        UIScreen::mainScreen().reset();
    }

    // Began at `from`, `movesPerDrag` moves down the screen and back, ended.
    void drag(CGPoint from)
    {
        UIApplication& application = UIApplication::sharedApplication();
        application.sendTouches(UITouchPhase::Began, { { m_touch, from, 0 } }, nullptr);
        for (int move = 0; move < movesPerDrag; ++move) {
            const float y = 100 + float(move % 400);
            application.sendTouches(UITouchPhase::Moved, { { m_touch, { 180, y }, 0 } }, nullptr);
        }
        application.sendTouches(UITouchPhase::Ended, { { m_touch, { 180, 300 }, 0 } }, nullptr);
        ++m_touch;
    }
    // Lets every animation end.
    void settle()
    {
        m_clock.advance(5);
        m_loop.runUntilIdle();
    }
    UIWindow& window() { return m_window; }

private:
    test::TempDir m_folder;
    ManualClock m_clock;
    RunLoop m_loop { m_clock };
    ManualWallClock m_wallClock { 1700000000 };
    UIWindow m_window { CGRect { 0, 0, 375, 667 } };
    int64_t m_touch { 1 };
};

void helperButtonDrag(benchmark::State& state)
{
    Screen screen;
    TSQHelperBtn& button = TSQHelperBtn::shared();
    for (auto _ : state) {
        screen.drag({ button.center().x - 5, button.center().y });
        state.PauseTiming();
        screen.settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * movesPerDrag);
}

// A view that takes the touches and does nothing with the moves.
class StillView final : public UIView {
public:
    using UIView::UIView;
    void touchesBegan(const std::vector<UITouch>&) override { }
    void touchesMoved(const std::vector<UITouch>&) override { }
    void touchesEnded(const std::vector<UITouch>&) override { }
};

void emptyMoveHandler(benchmark::State& state)
{
    Screen screen;
    StillView view({ 100, 100, 160, 400 });
    screen.window().addSubview(&view);
    for (auto _ : state)
        screen.drag({ 180, 200 });
    state.SetItemsProcessed(int64_t(state.iterations()) * movesPerDrag);
}

BENCHMARK(helperButtonDrag)->Unit(benchmark::kMicrosecond);
BENCHMARK(emptyMoveHandler)->Unit(benchmark::kMicrosecond);

} // namespace

// A server's message of ten megabytes shown as a toast over a 375 × 667
// window and drawn once (what a frame pays when a toast comes up), beside a
// short message; and a megabyte of text laid out and measured by the text
// stand-in on its own. Each reports the peak memory it added ("peakMB", from
// the process's resident high-water mark) and, for layout, the bytes a
// character cost ("bytesPerChar"). A toast must cost a fraction of a frame
// whatever its text, and layout a few bytes a character.
#include "platform/coretext/CTFontManager.h"
#include "platform/coretext/CTFramesetter.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ManualWallClock.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewTreeRenderer.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/TSQMessage.h"
#include "tests/support/PeakResidentMemory.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace vorel;
using test::peakResidentBytes;
using test::resetPeakResidentBytes;

std::string longText(size_t bytes)
{
    const std::string word = "余额不足 insufficient ";
    std::string text;
    text.reserve(bytes + word.size());
    while (text.size() < bytes)
        text += word;
    return text;
}

// The SDK on a manual clock over a 375 × 667 window, and its pixels.
class ToastScreen {
public:
    ToastScreen()
    {
        UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
        m_window.makeKeyAndVisible();
        PLSdkContext::start(m_loop, m_wallClock, ApplicationPaths(m_folder.path() / "bundle", m_folder.path() / "data"),
            PlatformSettings {});
    }
    ~ToastScreen()
    {
        m_clock.advance(5);
        m_loop.runUntilIdle();
        PLSdkContext::stop();
        UIScreen::mainScreen().reset();
    }

    // Shows `text` as a toast and draws the window once.
    void toast(const std::optional<std::string>& text)
    {
        TSQMessage::showMessageWithSuperView(text, m_window, m_loop);
        drawViewTree(m_window, 2, m_pixels, 750, 1334);
    }
    // Lets the toast fade out and go.
    void settle()
    {
        m_clock.advance(TSQMessage::fadeDelay + TSQMessage::fadeDuration + 0.1);
        m_loop.runUntilIdle();
    }

private:
    test::TempDir m_folder;
    ManualClock m_clock;
    RunLoop m_loop { m_clock };
    ManualWallClock m_wallClock { 1700000000 };
    UIWindow m_window { CGRect { 0, 0, 375, 667 } };
    std::vector<uint8_t> m_pixels = std::vector<uint8_t>(750 * 1334 * 4);
};

void toastWithMessage(benchmark::State& state)
{
    ToastScreen screen;
    const std::optional<std::string> text = longText(size_t(state.range(0)));
    screen.toast(std::string("warm-up"));
    screen.settle();
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResidentBytes();
        const double before = double(peakResidentBytes());
        state.ResumeTiming();
        screen.toast(text);
        state.PauseTiming();
        grown = std::max(grown, double(peakResidentBytes()) - before);
        screen.settle();
        state.ResumeTiming();
    }
    state.counters["peakMB"] = grown / 1e6;
}

void layoutLongText(benchmark::State& state)
{
    CTFontManager manager;
    auto font = manager.createFont("DejaVu Sans", 16);
    const std::string text = longText(1 << 20);
    const bool keepLines = state.range(0) != 0;
    (void)CTFramesetter(*font, "warm-up 帧率").createLines(335);
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResidentBytes();
        const double before = double(peakResidentBytes());
        state.ResumeTiming();
        const CTFramesetter setter(*font, text);
        if (keepLines)
            benchmark::DoNotOptimize(setter.createLines(335).size());
        else
            benchmark::DoNotOptimize(setter.suggestFrameSize(335).height);
        state.PauseTiming();
        grown = std::max(grown, double(peakResidentBytes()) - before);
        state.ResumeTiming();
    }
    state.counters["peakMB"] = grown / 1e6;
    state.counters["bytesPerChar"] = grown / double(text.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(toastWithMessage)->Arg(20)->Arg(10 << 20)->ArgNames({ "bytes" })->Unit(benchmark::kMillisecond);
BENCHMARK(layoutLongText)->Arg(0)->Arg(1)->ArgNames({ "keepLines" })->Unit(benchmark::kMillisecond);

} // namespace

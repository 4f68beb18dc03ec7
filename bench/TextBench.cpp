// "Text per frame": 200 labels of mixed Latin and Chinese text, 12 to 48 px,
// measured, rasterised, uploaded and drawn on a 1280 x 720 2D target of the
// shared 2D context on Mesa; one iteration is one renderer frame ending in
// glFinish, so its time is the time per frame. The measuring benchmark runs
// measureText of the same labels: calls per second. TextBench.html does the
// same with a browser's canvas for comparison.
#include "bench/BenchScreen.h"
#include "rt2/graphics/Shared2dContext.h"
#include "rt2/render2d/CanvasFont.h"
#include "rt2/render2d/FontFace.h"
#include "tests/rt2/render2d/VectorCanvasTarget.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace vorel;

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr int labelsPerFrame = 200;
constexpr VectorTransform identity { 1, 0, 0, 1, 0, 0 };

struct Label {
    std::string text;
    float size;
    float x;
    float y;
};

// The labels of TextBench.html, label for label.
std::vector<Label> labels()
{
    static const char* const texts[] = { "Score: 12345", "开始游戏", "Level 7 完成!", "金币 x 250", "Settings",
        "排行榜 Top 100", "Player_42 加入了房间", "HP 980/1000" };
    std::vector<Label> made;
    for (int i = 0; i < labelsPerFrame; i++) {
        made.push_back({ std::string(texts[i % 8]) + " " + std::to_string(i), float(12 + (i * 7) % 37),
            float((i * 97) % (width - 200)), float(40 + (i * 53) % (height - 60)) });
    }
    return made;
}

void textPerFrame(benchmark::State& state)
{
    bench::BenchScreen screen(width, height);
    if (!screen.context()) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    {
        auto shared
            = Shared2dContext::create(GLContext::create(screen.context(), GLContext::Alpha | GLContext::Stencil));
        test::VectorCanvasTarget target(*shared, width, height);
        if (!target.renderer) {
            state.SkipWithError("the vector program did not build");
            return;
        }
        CanvasFont font;
        font.setFontPath("sans-serif");
        const std::vector<Label> scene = labels();
        float measured = 0;
        for (auto _ : state) {
            target.clear(1, 1, 1, 1);
            target.frame([&](VectorRenderer& r) {
                r.setFillColor(0xffffffff);
                for (const Label& label : scene) {
                    measured += font.measureWidth(label.text, false, false, label.size);
                    r.drawText(font.makeFillText(
                        label.text, 0x202020ff, false, false, 0, 0, identity, label.x, label.y, label.size, 1));
                }
            });
            glFinish();
        }
        benchmark::DoNotOptimize(measured);
        state.counters["labels"] = labelsPerFrame;
        shared->context().makeCurrent();
        clearFontCaches();
    }
}
BENCHMARK(textPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void measureTextCallsPerSecond(benchmark::State& state)
{
    CanvasFont font;
    font.setFontPath("sans-serif");
    const std::vector<Label> scene = labels();
    float measured = 0;
    for (auto _ : state) {
        for (const Label& label : scene)
            measured += font.measureWidth(label.text, false, false, label.size);
    }
    benchmark::DoNotOptimize(measured);
    state.SetItemsProcessed(int64_t(state.iterations()) * labelsPerFrame);
    clearFontCaches();
}
BENCHMARK(measureTextCallsPerSecond)->Unit(benchmark::kMillisecond);

} // namespace

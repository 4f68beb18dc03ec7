// The display-list renderer's frame of atlas quads: 5,000, 20,000 and 50,000
// 16 x 16 sprites from a 256 x 256 atlas per frame, one draw per upload range
// (the draws merge), on an offscreen Mesa context; one iteration is one frame
// (begin, clear, the quads, finish, then glFinish), so the reported time is
// the time per frame. The recording variant runs the same frame on the base
// renderer, which records but draws nothing: the traversal's side alone (the
// renderer calls GL through its WebGL context, so there is no null dispatch
// to run the executor alone on). The blur variant is one 512 x 512 pass of
// the blur filter from one render target into another.
// DisplayListQuadBench.html draws the same sprites with a plain WebGL sprite
// batcher in a browser.
#include "bench/DisplayListBenchScreen.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"
#include "rt2/render2d/displaylist/RenderTarget.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace vorel;

namespace {

constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
constexpr int atlasSize = 256;
constexpr int spriteSize = 16;

// Sprite i: region i mod 256 of the atlas, at a spot of a 64 x 48 grid.
void recordSprites(Renderer& renderer, uint32_t atlas, int64_t count)
{
    constexpr int regions = atlasSize / spriteSize;
    for (int64_t i = 0; i < count; ++i) {
        const auto region = int(i % (regions * regions));
        const float x = float((i * 16) % (screenWidth - spriteSize));
        const float y = float((i / 64 * 16) % (screenHeight - spriteSize));
        renderer.pushQuad(false, float(region % regions * spriteSize), float(region / regions * spriteSize), spriteSize,
            spriteSize, x, y, spriteSize, spriteSize, atlasSize, atlasSize);
        renderer.commands().writeDraw(atlas, 0, 2);
    }
}

void BM_DisplayListQuadFrame(benchmark::State& state)
{
    bench::DisplayListBenchScreen scene(screenWidth, screenHeight, atlasSize);
    if (!scene.ready()) {
        state.SkipWithError("no OpenGL ES 2 context: is Mesa installed?");
        return;
    }
    OpenGLRenderer& renderer = *scene.renderer;
    for (auto _ : state) {
        renderer.begin();
        renderer.clear();
        recordSprites(renderer, scene.atlas.record()->id(), state.range(0));
        renderer.finish();
        renderer.gl()->finish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DisplayListQuadFrame)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_DisplayListQuadRecording(benchmark::State& state)
{
    Renderer renderer;
    renderer.init();
    for (auto _ : state) {
        renderer.begin();
        renderer.clear();
        recordSprites(renderer, 1, state.range(0));
        renderer.finish();
        benchmark::DoNotOptimize(renderer.vertices());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DisplayListQuadRecording)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_DisplayListBlurPass(benchmark::State& state)
{
    constexpr int size = 512;
    bench::DisplayListBenchScreen scene(screenWidth, screenHeight, atlasSize);
    if (!scene.ready()) {
        state.SkipWithError("no OpenGL ES 2 context: is Mesa installed?");
        return;
    }
    OpenGLRenderer& renderer = *scene.renderer;
    {
        RenderTarget source(*renderer.gl());
        RenderTarget destination(*renderer.gl());
        source.resize(size, size);
        destination.resize(size, size);
        FilterRecord& blur = FilterTable::create(nullptr);
        blur.setFilterType(2);
        blur.setFilterData("", "", "blur ");
        blur.setUniformValues(std::vector<double> { 2, 8, 0 });
        // The source once: sprites over the whole target.
        renderer.begin();
        renderer.commands().writeBindTarget(source.id(), size, size);
        renderer.clear();
        recordSprites(renderer, scene.atlas.record()->id(), 1024);
        renderer.finish();
        for (auto _ : state) {
            renderer.begin();
            renderer.commands().writeBindTarget(destination.id(), size, size);
            renderer.clear();
            renderer.pushQuad(false, 0, 0, size, size, 0, 0, size, size, size, size);
            renderer.commands().writeDrawRenderTargetFiltered(source.id(), 2, blur.id());
            renderer.finish();
            renderer.gl()->finish();
        }
        FilterTable::deleteFilter(blur.id());
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_DisplayListBlurPass)->Unit(benchmark::kMillisecond);

} // namespace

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
#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/ImageSystemRegistry.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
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

// The screen context, a runtime context with an image registry, the holder
// and the renderer, and one atlas image in the holder's bitmap data.
class Scene {
public:
    Scene()
    {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        ScreenMetrics::reset(nullptr);
        ScreenMetrics::setViewSize(float(screenWidth), float(screenHeight), 1);
        m_screen = iOSGLContext::create();
        if (!m_screen || !m_screen->attachDrawableStorage(m_drawable))
            return;
        m_context = std::make_unique<NativeContext>(std::make_shared<RuntimeServices>());
        m_context->imageSystem = createImageSystemRegistry();
        m_context->imageCache = std::make_unique<ImageCacheManager>();
        m_holder = std::make_unique<DisplayListHolder>();
        renderer = std::make_unique<OpenGLRenderer>(m_holder.get(), RenderingRuntime { m_screen.get(), 0 });
        renderer->resize(screenWidth, screenHeight);

        std::vector<uint8_t> pixels(size_t(atlasSize * atlasSize * 4));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7 + 3);
        size_t length = 0;
        ImagePixelBlock png = encodePngToMemory(false, pixels.data(), atlasSize, atlasSize, length);
        m_image = Image::create();
        m_image->setEncodedData(png.get(), length);
        m_image->retain(); // the reference a load holds and its event drops
        m_image->fireLoadEvent(true);
        m_atlas = m_holder->bitmapDataTable().create(nullptr);
        m_atlas.record()->setSource(0, int32_t(m_image->imageId()));
    }
    ~Scene()
    {
        renderer = nullptr;
        m_atlas.reset();
        m_holder = nullptr;
        m_image = {};
        m_context = nullptr;
        m_screen = nullptr;
        ScreenMetrics::reset(nullptr);
    }
    bool ready() const { return renderer && renderer->gl(); }
    uint32_t atlas() const { return m_atlas.record()->id(); }

    std::unique_ptr<OpenGLRenderer> renderer;

private:
    HeadlessDrawable m_drawable { screenWidth, screenHeight };
    std::unique_ptr<iOSGLContext> m_screen;
    std::unique_ptr<NativeContext> m_context;
    std::unique_ptr<DisplayListHolder> m_holder;
    ObjectRef<Image> m_image;
    BitmapDataRefPtr m_atlas;
};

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
    Scene scene;
    if (!scene.ready()) {
        state.SkipWithError("no OpenGL ES 2 context: is Mesa installed?");
        return;
    }
    OpenGLRenderer& renderer = *scene.renderer;
    for (auto _ : state) {
        renderer.begin();
        renderer.clear();
        recordSprites(renderer, scene.atlas(), state.range(0));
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
    Scene scene;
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
        recordSprites(renderer, scene.atlas(), 1024);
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

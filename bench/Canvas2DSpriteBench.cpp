// "Sprites drawImage per frame": 2,000 sprites from one 256 x 256 atlas, each
// with setTransform, globalAlpha and a nine-value drawImage, plus 20 fillText
// labels, drawn by a 2D context of 1280 x 720 in a started runtime on Mesa.
// One iteration is one frame: the script draws, the context is flushed into
// its target and glFinish waits for it, so the time is the time per frame. The
// frame goes through the script class (binding) or as GL batch commands that
// the script writes into one word buffer and hands to GLBatch.nativeFlushCmd
// (batch). Both report the GL draw calls per frame. Canvas2DSpriteBench.html
// draws the same frame with a browser's canvas.
#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/BuiltinScriptSource.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/iOS/UIKitPlayerPlatform.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/render2d/CanvasRenderingContext2D.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vorel;

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr int sprites = 2000;
constexpr int labels = 20;
constexpr int atlasSize = 256;

// The frame's script: the same sprites and labels, drawn directly or written
// as batch commands (3005 setTransform, 3028 globalAlpha, 3027 drawImage with
// nine values, 3039 fillText) after selecting the context (4001).
constexpr const char* frameScript = R"JS(
function spriteAt(i) {
    var angle = (i % 36) * 0.1745;
    return { x: (i * 37) % 1240 + 20, y: (i * 53) % 680 + 20, cos: Math.cos(angle), sin: Math.sin(angle),
        alpha: 0.5 + (i % 5) * 0.1, sx: (i % 8) * 32, sy: ((i >> 3) % 8) * 32 };
}
var spriteList = [];
for (var i = 0; i < 2000; ++i)
    spriteList.push(spriteAt(i));
function drawDirect(c, image) {
    for (var i = 0; i < spriteList.length; ++i) {
        var s = spriteList[i];
        c.setTransform(s.cos, s.sin, -s.sin, s.cos, s.x, s.y);
        c.nativeSetGlobalAlpha(s.alpha);
        c.nativeDrawImage(image, s.sx, s.sy, 32, 32, -16, -16, 32, 32);
    }
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.nativeSetGlobalAlpha(1);
    for (var k = 0; k < 20; ++k)
        c.fillText('label ' + k, 20 + (k % 5) * 250, 40 + Math.floor(k / 5) * 160);
}
var words = new ArrayBuffer(80000 * 4);
var u32 = new Uint32Array(words), f32 = new Float32Array(words), u8 = new Uint8Array(words);
function drawBatched(batch, nid, imageId) {
    var n = 0;
    function flush() { batch.nativeFlushCmd(u32, n); n = 0; u32[n++] = 4001; u32[n++] = nid; }
    u32[n++] = 4001; u32[n++] = nid;
    for (var i = 0; i < spriteList.length; ++i) {
        if (n + 22 > 80000)
            flush();
        var s = spriteList[i];
        u32[n] = 3005; f32[n + 1] = s.cos; f32[n + 2] = s.sin; f32[n + 3] = -s.sin; f32[n + 4] = s.cos;
        f32[n + 5] = s.x; f32[n + 6] = s.y; n += 7;
        u32[n] = 3028; f32[n + 1] = s.alpha; n += 2;
        u32[n] = 3027; u32[n + 1] = 9; u32[n + 2] = imageId; f32[n + 3] = s.sx; f32[n + 4] = s.sy; f32[n + 5] = 32;
        f32[n + 6] = 32; f32[n + 7] = -16; f32[n + 8] = -16; f32[n + 9] = 32; f32[n + 10] = 32; n += 11;
    }
    u32[n] = 3005; f32[n + 1] = 1; f32[n + 2] = 0; f32[n + 3] = 0; f32[n + 4] = 1; f32[n + 5] = 0; f32[n + 6] = 0;
    n += 7;
    u32[n] = 3028; f32[n + 1] = 1; n += 2;
    for (var k = 0; k < 20; ++k) {
        var text = 'label ' + k;
        u32[n] = 3039; f32[n + 1] = 20 + (k % 5) * 250; f32[n + 2] = 40 + Math.floor(k / 5) * 160;
        var at = (n + 3) * 4;
        for (var b = 0; b < text.length; ++b)
            u8[at + b] = text.charCodeAt(b);
        u8[at + text.length] = 0;
        n += 3 + ((text.length + 4) >> 2);
    }
    batch.nativeFlushCmd(u32, n);
}
)JS";

class BenchServices final : public iOSRuntimeServices {
public:
    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override { return nullptr; }
};

// A 256 x 256 atlas of 8 x 8 coloured cells with a darker border each.
std::string atlasPng()
{
    std::vector<uint8_t> pixels(size_t(atlasSize) * atlasSize * 4);
    for (int y = 0; y < atlasSize; ++y) {
        for (int x = 0; x < atlasSize; ++x) {
            uint8_t* p = &pixels[(size_t(y) * atlasSize + size_t(x)) * 4];
            const int cell = (y / 32) * 8 + x / 32;
            const bool border = x % 32 < 2 || y % 32 < 2;
            p[0] = uint8_t((cell * 37) % 256 / (border ? 2 : 1));
            p[1] = uint8_t((cell * 91) % 256 / (border ? 2 : 1));
            p[2] = uint8_t((cell * 53) % 256 / (border ? 2 : 1));
            p[3] = 255;
        }
    }
    size_t length = 0;
    ImagePixelBlock png = encodePngToMemory(false, pixels.data(), atlasSize, atlasSize, length);
    return png ? std::string(reinterpret_cast<const char*>(png.get()), length) : std::string();
}

void spritesPerFrame(benchmark::State& state, bool batched)
{
    setenv("EGL_PLATFORM", "surfaceless", 0);
    RuntimeOptions::clear();
    RuntimeOptions::set("runtime.mode", "0");
    HeadlessDrawable drawable(width, height);
    UIKitPlayerPlatform platform(&drawable);
    auto services = std::make_shared<BenchServices>();
    auto context = std::make_unique<iOSNativeContext>(services, platform);
    context->init();
    if (!context->glContext || !context->scriptEngine) {
        state.SkipWithError("no OpenGL ES 2 context or script engine");
        return;
    }
    ScreenMetrics::setViewSize(width, height, 1);
    {
        ScriptEngine& engine = *context->scriptEngine;
        JSGlobalContextRef ctx = engine.globalContext();
        const std::string atlas = atlasPng();
        ObjectRef<Image> image = Image::create();
        image->setEncodedData(reinterpret_cast<const uint8_t*>(atlas.data()), atlas.size());
        image->createScriptObject(ctx);
        setJSPropertyByName(ctx, JSContextGetGlobalObject(ctx), "atlas", image->scriptObject());
        engine.evaluate(frameScript, "bench.js");
        engine.evaluate("var canvas = vorel_native.createCanvas(false); canvas.width = 1280; canvas.height = 720;"
                        "var c = vorel_native.getContext(canvas, 0, 7);"
                        "c.nativeSetFontPath('sans-serif'); c.nativeSetFontInfo(24, false, false);"
                        "c.nativeSetFillStyle(0xffffffff);"
                        "var batch = new vorel_native.GLBatch(); var nid = batch.getContextBatchId(c);",
            "setup.js");
        ScriptValue contextValue = engine.evaluate("c", "context.js");
        auto* canvas2D = contextValue.type() == ScriptValueType::JSValue
            ? nativeOf<CanvasRenderingContext2D>(JSValueToObject(ctx, contextValue.jsValue(), nullptr))
            : nullptr;
        if (!canvas2D) {
            state.SkipWithError("no 2D context");
            return;
        }
        const std::string frame = batched ? "drawBatched(batch, nid, atlas.imageId)" : "drawDirect(c, atlas)";
        uint32_t draws = 0;
        for (auto _ : state) {
            engine.evaluate(frame, "frame.js");
            const uint32_t before = GLStateCache::drawCallCount();
            canvas2D->flush(true);
            glFinish();
            draws = GLStateCache::drawCallCount() - before;
        }
        state.counters["sprites"] = sprites;
        state.counters["labels"] = labels;
        state.counters["GL draws"] = double(draws);
    }
    context->glContext->makeCurrent();
    context.reset();
    RuntimeOptions::clear();
}

void spritesThroughTheBinding(benchmark::State& state)
{
    spritesPerFrame(state, false);
}
BENCHMARK(spritesThroughTheBinding)->Unit(benchmark::kMillisecond)->UseRealTime();

void spritesThroughTheBatch(benchmark::State& state)
{
    spritesPerFrame(state, true);
}
BENCHMARK(spritesThroughTheBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// "Display-list nodes per frame": 10,000 bitmap nodes under 100 containers
// (half of them kept in y order) move and turn every frame. Each stage of a
// frame is timed on its own, one iteration being one frame:
// - commands: the frame's setX, setY and setRotation commands written into a
//   command buffer the way the script-side writer does and executed;
// - traversal: the tree walked into quads and draws by a renderer that
//   records without GL;
// - upload and GL execute: one recorded frame replayed on Mesa (vertex and
//   index upload, the draws, glFinish), without walking the tree again;
// - whole frame: commands, traversal, upload and execute on Mesa;
// - script-driven: the same scene made of NrNode handles by a script, which
//   writes one command buffer per frame through typed arrays and calls
//   nrUpdate and nrRender.
// The frame stages report "nodes at 60 fps": how many such nodes one 16.7 ms
// frame would hold at the measured cost per node.
#include "bench/BenchScreen.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/JSValueHolder.h"
#include "rt2/bindings/ScriptPropertyName.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/bindings/TypedArrayView.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/ImageSystemRegistry.h"
#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListCommands.h"
#include "rt2/render2d/displaylist/DisplayListFunctions.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/NativeRenderFunctions.h"
#include "rt2/render2d/displaylist/NativeRendererBindings.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"

#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vorel;

namespace {

constexpr int containerCount = 100;
constexpr int nodesPerContainer = 100;
constexpr size_t bufferWords = 800000;

constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
constexpr double frameMs = 1000.0 / 60.0;

struct Scene {
    explicit Scene(BitmapDataRefPtr data = {})
    {
        holder.setStage(stage);
        bitmapData = data ? std::move(data) : holder.bitmapDataTable().create(nullptr);
        for (int c = 0; c < containerCount; ++c) {
            containers.push_back(std::make_unique<ContainerNode>());
            ContainerNode& container = *containers.back();
            stage.addChildAt(container, c);
            if (c % 2)
                container.setChildrenSortMode(1);
            for (int n = 0; n < nodesPerContainer; ++n) {
                bitmaps.push_back(std::make_unique<BitmapNode>());
                BitmapNode& bitmap = *bitmaps.back();
                bitmap.setRegion({ 0, 0, 32, 32, 0, 0, 32, 32, 256, 256, 0 });
                bitmap.setTexture(bitmapData);
                container.addChildAt(bitmap, n);
            }
        }
    }

    DisplayListHolder holder;
    ContainerNode stage;
    BitmapDataRefPtr bitmapData;
    std::vector<std::unique_ptr<ContainerNode>> containers;
    std::vector<std::unique_ptr<BitmapNode>> bitmaps;
};

// Writes and executes one frame's moves of every bitmap.
void moveNodes(Scene& scene, std::vector<uint32_t>& words, uint32_t frame)
{
    {
        size_t at = 2;
        const float t = float(frame) * 0.016f;
        for (size_t i = 0; i < scene.bitmaps.size(); ++i) {
            const uint32_t id = scene.bitmaps[i]->id();
            const float phase = t + float(i) * 0.01f;
            // Inside the 1024 x 768 screen.
            const uint32_t commands[9] = { 101, id, std::bit_cast<uint32_t>(400 + 300 * std::cos(phase)), 102, id,
                std::bit_cast<uint32_t>(300 + 200 * std::sin(phase * 1.3f)), 103, id,
                std::bit_cast<uint32_t>(std::fmod(phase * 90, 360.0f)) };
            std::copy(std::begin(commands), std::end(commands), words.begin() + at);
            at += 9;
        }
        words[0] = uint32_t(scene.bitmaps.size() * 3);
        words[1] = uint32_t(at);
        executeDisplayListCommands(scene.holder, words.data(), uint64_t(at) * 4);
    }
}

// How many nodes a 60 fps frame holds at the cost per node measured over
// the benchmark's loop, which began at `start`.
void reportNodesPerFrame(benchmark::State& state, double nodes, std::chrono::steady_clock::time_point start)
{
    const double elapsedMs
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["nodes"] = nodes;
    if (elapsedMs > 0)
        state.counters["nodes at 60 fps"] = nodes * double(state.iterations()) * frameMs / elapsedMs;
}

void BM_CommandsPerFrame(benchmark::State& state)
{
    Scene scene;
    std::vector<uint32_t> words(bufferWords);
    uint32_t frame = 0;
    for (auto _ : state) {
        moveNodes(scene, words, frame++);
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = double(scene.bitmaps.size());
    state.counters["nodes/s"]
        = benchmark::Counter(double(scene.bitmaps.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CommandsPerFrame)->Unit(benchmark::kMillisecond);

void BM_TraversalPerFrame(benchmark::State& state)
{
    Scene scene;
    Renderer renderer;
    renderer.init();
    renderer.resize(screenWidth, screenHeight);
    std::vector<uint32_t> words(bufferWords);
    moveNodes(scene, words, 1);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        renderer.begin();
        renderer.clear();
        renderer.render(scene.stage, {});
        renderer.finish();
        benchmark::DoNotOptimize(renderer.vertices());
    }
    reportNodesPerFrame(state, double(scene.bitmaps.size()), start);
}
BENCHMARK(BM_TraversalPerFrame)->Unit(benchmark::kMillisecond);

// A 1024 x 768 screen on Mesa, a runtime context with an image registry and
// one 256 x 256 atlas image, which the GL scenes draw from.
class Screen {
public:
    Screen()
    {
        ScreenMetrics::setCanvasScaleFactors(1, 1);
        if (!m_screen.context())
            return;
        context = std::make_unique<NativeContext>(std::make_shared<RuntimeServices>());
        context->imageSystem = createImageSystemRegistry();
        context->imageCache = std::make_unique<ImageCacheManager>();
        // Borrowed: the screen is deleted here, after the context.
        context->glContext = ScreenGLContextPtr(m_screen.context(), [](GLContext*) {});
        std::vector<uint8_t> pixels(256 * 256 * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i % 4 == 3 ? 255 : i * 7 + 3);
        size_t length = 0;
        ImagePixelBlock png = encodePngToMemory(false, pixels.data(), 256, 256, length);
        m_image = Image::create();
        m_image->setEncodedData(png.get(), length);
        m_image->retain(); // the reference a load holds and its event drops
        m_image->fireLoadEvent(true);
    }
    ~Screen()
    {
        nrDestroy();
        if (context)
            context->nativeRendererReady = false;
        m_image = {};
        context = nullptr;
    }
    bool ready() const { return m_screen.context() != nullptr; }
    uint32_t imageId() const { return m_image->imageId(); }

    std::unique_ptr<NativeContext> context;

private:
    bench::BenchScreen m_screen { screenWidth, screenHeight };
    ObjectRef<Image> m_image;
};

// The native scene on the screen: nrInit's holder and renderer, the atlas as
// the bitmaps' data.
class ScreenScene {
public:
    ScreenScene()
    {
        if (!screen.ready())
            return;
        nrInit(*screen.context);
        nrResize(screenWidth, screenHeight);
        BitmapDataRefPtr atlas = displayListHolder()->bitmapDataTable().create(nullptr);
        atlas.record()->setSource(0, int32_t(screen.imageId()));
        // The scene's own holder only builds the tree; the atlas lives in nrInit's.
        scene = std::make_unique<Scene>(std::move(atlas));
    }
    bool ready() const { return scene && currentOpenGLRenderer() && currentOpenGLRenderer()->gl(); }
    OpenGLRenderer& renderer() const { return *currentOpenGLRenderer(); }

    Screen screen;
    std::unique_ptr<Scene> scene;
};

void BM_UploadAndExecutePerFrame(benchmark::State& state)
{
    ScreenScene screen;
    if (!screen.ready()) {
        state.SkipWithError("no OpenGL ES 2 context: is Mesa installed?");
        return;
    }
    OpenGLRenderer& renderer = screen.renderer();
    std::vector<uint32_t> words(bufferWords);
    moveNodes(*screen.scene, words, 1);
    renderer.begin();
    renderer.clear();
    renderer.render(screen.scene->stage, {});
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // finish replays the recorded frame: upload, draws, deferred deletions (none).
        renderer.finish();
        renderer.gl()->finish();
    }
    reportNodesPerFrame(state, double(screen.scene->bitmaps.size()), start);
}
BENCHMARK(BM_UploadAndExecutePerFrame)->Unit(benchmark::kMillisecond);

void BM_WholeFramePerFrame(benchmark::State& state)
{
    ScreenScene screen;
    if (!screen.ready()) {
        state.SkipWithError("no OpenGL ES 2 context: is Mesa installed?");
        return;
    }
    OpenGLRenderer& renderer = screen.renderer();
    std::vector<uint32_t> words(bufferWords);
    uint32_t frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        moveNodes(*screen.scene, words, frame++);
        renderer.begin();
        renderer.clear();
        renderer.render(screen.scene->stage, {});
        renderer.finish();
        renderer.gl()->finish();
    }
    reportNodesPerFrame(state, double(screen.scene->bitmaps.size()), start);
}
BENCHMARK(BM_WholeFramePerFrame)->Unit(benchmark::kMillisecond);

// The script side: the same tree made of NrNode handles, and a frame function
// that writes every node's move into one ArrayBuffer through Int32 and
// Float32 views, then calls nrUpdate and nrRender.
constexpr const char* sceneScript = R"JS(
var buffer = new ArrayBuffer(800000 * 4);
var i32 = new Int32Array(buffer);
var f32 = new Float32Array(buffer);
var n = 2;
function flush() { i32[1] = n; nrUpdate(buffer); n = 2; }
function put(words) { if (n + words > 800000) flush(); }
var stage = new NrNode(13);
var atlas = new NativeBitmapData();
put(4); i32[n++] = 166; i32[n++] = atlas.nativeId; i32[n++] = 0; i32[n++] = IMAGE_ID;
var nodes = [];
var containers = [];
for (var c = 0; c < 100; ++c) {
    var container = new NrNode(0);
    containers.push(container);
    put(7);
    i32[n++] = 3; i32[n++] = stage.nativeId; i32[n++] = container.nativeId; i32[n++] = c;
    i32[n++] = 5; i32[n++] = container.nativeId; i32[n++] = c % 2;
    for (var k = 0; k < 100; ++k) {
        var node = new NrNode(1);
        nodes.push(node);
        put(20);
        i32[n++] = 3; i32[n++] = container.nativeId; i32[n++] = node.nativeId; i32[n++] = k;
        i32[n++] = 168; i32[n++] = node.nativeId; i32[n++] = atlas.nativeId;
        i32[n++] = 167; i32[n++] = node.nativeId;
        f32[n++] = 0; f32[n++] = 0; f32[n++] = 32; f32[n++] = 32; f32[n++] = 0; f32[n++] = 0;
        f32[n++] = 32; f32[n++] = 32; f32[n++] = 256; f32[n++] = 256; i32[n++] = 0;
    }
}
flush();
var frameNumber = 0;
function frame() {
    var t = frameNumber++ * 0.016;
    for (var i = 0; i < nodes.length; ++i) {
        var id = nodes[i].nativeId;
        var phase = t + i * 0.01;
        put(9);
        i32[n++] = 101; i32[n++] = id; f32[n++] = 400 + 300 * Math.cos(phase);
        i32[n++] = 102; i32[n++] = id; f32[n++] = 300 + 200 * Math.sin(phase * 1.3);
        i32[n++] = 103; i32[n++] = id; f32[n++] = (phase * 90) % 360;
    }
    flush();
    nrRender();
}
)JS";

JSValueRef scriptUpdate(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*)
{
    if (argc > 0)
        nrUpdate(TypedArrayView(ctx, argv[0]));
    return JSValueMakeUndefined(ctx);
}

JSValueRef scriptRender(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    nrRender();
    return JSValueMakeUndefined(ctx);
}

void BM_ScriptDrivenFrame(benchmark::State& state)
{
    Screen screen;
    if (!screen.ready()) {
        state.SkipWithError("no OpenGL ES 2 context: is Mesa installed?");
        return;
    }
    nrInit(*screen.context);
    nrResize(screenWidth, screenHeight);
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    ScriptPropertyName::createAll();
    probeValueEncoding(ctx);
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    registerNativeRendererBindings(ctx, global);
    struct Function {
        const char* name;
        JSObjectCallAsFunctionCallback callback;
    };
    for (const Function& function : { Function { "nrUpdate", scriptUpdate }, Function { "nrRender", scriptRender } }) {
        JSString name(function.name);
        JSObjectSetProperty(ctx, global, name.get(),
            JSObjectMakeFunctionWithCallback(ctx, name.get(), function.callback), kJSPropertyAttributeNone, nullptr);
    }
    const auto evaluate = [&](const std::string& source) {
        JSString script(source.c_str());
        JSValueRef exception = nullptr;
        JSEvaluateScript(ctx, script.get(), nullptr, nullptr, 0, &exception);
        return exception == nullptr;
    };
    std::string source = sceneScript;
    source.replace(source.find("IMAGE_ID"), 8, std::to_string(screen.imageId()));
    if (!evaluate(source)) {
        state.SkipWithError("the scene script failed");
    } else {
        OpenGLRenderer& renderer = *currentOpenGLRenderer();
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            evaluate("frame()");
            renderer.gl()->finish();
        }
        reportNodesPerFrame(state, 10000, start);
    }
    // The script side goes first: its handles queue their nodes for nrDestroy.
    unbindAllScriptObjects();
    resetAllHolders();
    releaseAllHandedOverObjects();
    JSGlobalContextRelease(ctx);
}
BENCHMARK(BM_ScriptDrivenFrame)->Unit(benchmark::kMillisecond);

} // namespace

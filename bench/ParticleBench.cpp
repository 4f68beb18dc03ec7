// Particle systems and the display-list writer.
//
// Particles: 1 to 20 gravity emitters of 500 particles each (lifespan 1000
// ms, so one emission every 2 ms), warmed up to their steady state; one
// iteration is one 16 ms frame: the update list advances every emitter, then
// every live particle's quad is produced. "particles_per_second" counts
// particles updated and drawn.
// - BM_ParticleFrame: the quads go into a sink that only counts, so the
//   figure is the particle system's own cost.
// - BM_ParticleFrameOnGL: the emitters are children of a stage that the
//   display-list renderer draws on an offscreen 1024 x 768 Mesa context
//   (begin, clear, the walk, finish, then glFinish), so the figure is update
//   and draw as a game sees them. ParticleBench.html runs the same emitters
//   in a browser: updated in script, drawn by a WebGL sprite batcher.
//
// Writer: the window shim's native-render modules in a plain script context
// with stand-in natives (nrUpdate does nothing); one iteration writes 100,000
// node commands from script and flushes them. "commands_per_second" is the
// writer's rate as a game engine sees it.
#include "bench/DisplayListBenchScreen.h"
#include "rt2/bindings/JSGlobalContext.h"
#include "rt2/bindings/JSString.h"
#include "rt2/render2d/displaylist/BitmapDataTable.h"
#include "rt2/render2d/displaylist/ParticleDrawing.h"
#include "rt2/render2d/displaylist/ParticleSystemNode.h"
#include "rt2/render2d/displaylist/UpdateCallbackList.h"
#include "rt2/scripts/packer/ModuleBundle.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace vorel;

namespace {

constexpr int particlesPerEmitter = 500;
constexpr float frameMs = 16;
constexpr int warmUpFrames = 120;
constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
constexpr int atlasSize = 256;

class CountingSink final : public ParticleQuadSink {
public:
    void drawParticleQuad(const DisplayMatrix& transform, float alpha, const DisplayRect&, const DisplayRect&) override
    {
        checksum += transform.tx + alpha;
        ++quads;
    }
    double checksum { 0 };
    int64_t quads { 0 };
};

std::vector<float> emitterConfig(int index)
{
    const std::vector<std::pair<int, float>> pairs = { { 0, 100.0f + 10 * index }, { 1, 200 }, { 2, -1 },
        { 3, particlesPerEmitter }, { 4, 20 }, { 5, 20 }, { 6, 0 }, { 7, 300 }, { 8, 150 }, { 9, 50 }, { 10, 1000 },
        { 11, 200 }, { 12, 270 }, { 13, 30 }, { 14, 32 }, { 15, 8 }, { 16, 4 }, { 17, 2 }, { 18, 0 }, { 19, 180 },
        { 20, 360 }, { 21, 90 }, { 22, 10 }, { 24, 5 }, { 26, 1 }, { 28, 0 } };
    std::vector<float> values;
    for (const auto& [key, value] : pairs) {
        values.push_back(float(key));
        values.push_back(value);
    }
    return values;
}

// `count` running emitters drawing from `bitmapData`, advanced to the steady
// state (every emitter full, as many particles dying as emitted); they leave
// the update list when destroyed.
class Emitters {
public:
    Emitters(int64_t count, const BitmapDataRefPtr& bitmapData)
    {
        std::srand(1);
        for (int64_t k = 0; k < count; ++k) {
            auto emitter = std::make_unique<ParticleSystemNode>();
            emitter->setBitmapData(bitmapData);
            emitter->setRegion({ 0, 0, 32, 32, 0, 0, 32, 32, atlasSize, atlasSize, 0 });
            emitter->setConfig(emitterConfig(int(k)));
            emitter->start();
            list.push_back(std::move(emitter));
        }
        for (int warm = 0; warm < warmUpFrames; ++warm)
            UpdateCallbackList::shared().run(frameMs);
    }
    ~Emitters()
    {
        for (auto& emitter : list)
            emitter->stop(true);
    }
    int64_t liveCount() const
    {
        int64_t live = 0;
        for (const auto& emitter : list)
            live += emitter->liveCount();
        return live;
    }

    std::vector<std::unique_ptr<ParticleSystemNode>> list;
};

void BM_ParticleFrame(benchmark::State& state)
{
    BitmapDataTable bitmaps;
    Emitters emitters(state.range(0), bitmaps.create(nullptr));
    CountingSink sink;
    int64_t particles = 0;
    for (auto _ : state) {
        UpdateCallbackList::shared().run(frameMs);
        for (auto& emitter : emitters.list) {
            particles += emitter->liveCount();
            drawParticles(*emitter, 0, 0, sink);
        }
    }
    benchmark::DoNotOptimize(sink.checksum);
    state.counters["particles_per_second"] = benchmark::Counter(double(particles), benchmark::Counter::kIsRate);
    state.counters["live_particles"] = double(particles) / double(state.iterations());
}
BENCHMARK(BM_ParticleFrame)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_ParticleFrameOnGL(benchmark::State& state)
{
    bench::DisplayListBenchScreen screen(screenWidth, screenHeight, atlasSize);
    if (!screen.ready()) {
        state.SkipWithError("no OpenGL ES 2 context: is Mesa installed?");
        return;
    }
    // Declared after the screen, so gone first: each emitter leaves the stage as it is deleted.
    Emitters emitters(state.range(0), screen.atlas);
    for (auto& emitter : emitters.list)
        screen.stage.addChildAt(*emitter, int32_t(screen.stage.children().size()));
    // Shaders, the atlas texture and the vertex buffers are made on the first frames.
    for (int warm = 0; warm < 2; ++warm) {
        UpdateCallbackList::shared().run(frameMs);
        screen.frame();
    }
    int64_t particles = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        UpdateCallbackList::shared().run(frameMs);
        particles += emitters.liveCount();
        screen.frame();
    }
    // Wall time: Mesa rasterizes on threads of its own.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > 0)
        state.counters["particles_per_second"] = double(particles) / seconds;
    state.counters["live_particles"] = double(particles) / double(state.iterations());
}
BENCHMARK(BM_ParticleFrameOnGL)->Arg(1)->Arg(5)->Arg(10)->Arg(20)->UseRealTime()->Unit(benchmark::kMicrosecond);

std::string moduleSource(const std::string& name)
{
    std::ifstream file(std::string(VOREL_SHIM_SOURCE_DIR) + "/" + name + ".js", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string writerBundle()
{
    packer::ModuleBundle bundle;
    for (const char* name : { "common/Native", "common/Utf8", "webgame/DisplayListWriter", "webgame/NativeFilters",
             "webgame/NativeDisplayObject", "webgame/NativeRender" })
        bundle.modules.push_back({ name, moduleSource(name) });
    bundle.modules.push_back({ "bench/install", "require('../webgame/NativeRender').install();" });
    bundle.entry = "bench/install";
    std::string error;
    std::string text = packer::moduleBundleText(bundle, error);
    if (text.empty())
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
    return text;
}

constexpr const char* standInNatives = R"JS(
var console = { error: function () {}, warn: function () {} };
var vorel_native = {
    flushes: 0,
    nrInit: function () {},
    nrUpdate: function () { ++this.flushes; },
    NrNode: function () { this.nativeId = 1; },
};
)JS";

constexpr const char* writerFrame = R"JS(
(function () {
    var node = new vorel_native.NativeDisplayObject(1);
    return function () {
        for (var i = 0; i < 25000; ++i) {
            node.setX(i);
            node.setY(i * 0.5);
            node.setAlpha(0.5);
            node.setRotation(i & 255);
        }
        vorel_native.updateNativeRender();
    };
})()
)JS";

JSValueRef evaluate(JSContextRef ctx, const std::string& text)
{
    JSString source(text.c_str());
    JSValueRef exception = nullptr;
    JSValueRef result = JSEvaluateScript(ctx, source.get(), nullptr, nullptr, 1, &exception);
    if (exception)
        std::fprintf(stderr, "script error in the writer benchmark\n");
    return exception ? nullptr : result;
}

void BM_WriterCommands(benchmark::State& state)
{
    JSGlobalContext context(Adopt, JSGlobalContextCreate(nullptr));
    JSContextRef ctx = context.get();
    if (!evaluate(ctx, standInNatives) || !evaluate(ctx, writerBundle())) {
        state.SkipWithError("the writer modules did not load");
        return;
    }
    JSValueRef frame = evaluate(ctx, writerFrame);
    JSObjectRef function = frame ? JSValueToObject(ctx, frame, nullptr) : nullptr;
    if (!function) {
        state.SkipWithError("no frame function");
        return;
    }
    for (auto _ : state)
        JSObjectCallAsFunction(ctx, function, nullptr, 0, nullptr, nullptr);
    state.counters["commands_per_second"]
        = benchmark::Counter(double(state.iterations()) * 100000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriterCommands)->Unit(benchmark::kMillisecond);

} // namespace

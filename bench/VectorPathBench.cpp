// "Paths per frame": 1,000 filled and stroked circles, rounded rectangles and
// gradient shapes on a 1280 x 720 2D target of the shared 2D context, on
// Mesa. One iteration of the frame benchmark is one renderer frame ending in
// glFinish, so its time is the time per frame; it also reports the GL draw
// calls and backend calls after merging. The tessellation benchmark runs the
// same scene into a backend that keeps nothing: paths per second of the CPU
// side alone. VectorPathBench.html draws the same scene with a browser's
// canvas for comparison.
#include "bench/BenchScreen.h"
#include "rt2/graphics/Shared2dContext.h"
#include "rt2/render2d/VectorGLBackend.h"
#include "tests/rt2/render2d/VectorCanvasTarget.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace vorel;

namespace {

// Both benchmarks send one fixed scene through a VectorContext and differ in the backend beneath
// it: a GL target in the first, a stub that discards its input in the second. Positions, shapes
// and colours follow from the loop index alone, so each frame repeats the same work and the two
// results can be set side by side. The gradient bytes are built once, before timing, and passed to
// the scene by reference.
constexpr int width = 1280;
constexpr int height = 720;
constexpr int shapesPerFrame = 1000;
constexpr float pi = 3.14159265358979323846f;

std::vector<uint8_t> gradientBuffer()
{
    const float header[4] = { 0, 0, 0, 40 };
    const float offsets[3] = { 0, 0.5f, 1 };
    const uint32_t colors[3] = { 0xffcc00ff, 0xff3366ff, 0x3366ffff };
    // The layout is a 16-byte header, then three stops of 8 bytes, each a float offset followed by
    // its 32-bit colour: 40 bytes in all. Stop 2 therefore starts at byte 32. Copying with memcpy
    // avoids writing floats and integers through a cast byte pointer.
    std::vector<uint8_t> bytes(sizeof header + 3 * 8);
    std::memcpy(bytes.data(), header, sizeof header);
    for (int i = 0; i < 3; i++) {
        std::memcpy(&bytes[sizeof header + size_t(i) * 8], &offsets[i], 4);
        std::memcpy(&bytes[sizeof header + size_t(i) * 8 + 4], &colors[i], 4);
    }
    return bytes;
}

// Traces the outline from the top edge through the top right, bottom right, bottom left and top
// left corners, a quarter turn each. The straight sides have no lineTo and rely on arc joining its
// start to the current point. The last arc ends at (x + r, y), where the path began. r must not
// exceed half the shorter side; the scene uses 5 with 30 x 20.
void roundedRect(VectorContext& c, float x, float y, float w, float h, float r)
{
    c.beginPath();
    c.moveTo(x + r, y);
    c.arc(false, x + w - r, y + r, r, -pi / 2, 0);
    c.arc(false, x + w - r, y + h - r, r, 0, pi / 2);
    c.arc(false, x + r, y + h - r, r, pi / 2, pi);
    c.arc(false, x + r, y + r, r, pi, 3 * pi / 2);
    c.closePath();
}

// The scene of VectorPathBench.html, shape for shape.
void drawScene(VectorContext& c, const std::vector<uint8_t>& gradient)
{
    c.setLineWidth(2);
    for (int i = 0; i < shapesPerFrame; i++) {
        // Centres run from 20 to 1259 across and from 20 to 699 down, so even the widest shape, 15
        // to each side plus half the line width, stays inside the target. Shape 100 lands at
        // (1240, 560).
        const float x = float((i * 37) % (width - 40)) + 20;
        const float y = float((i * 53) % (height - 40)) + 20;
        // The 1,000 shapes split into 334 circles, 333 rounded rectangles and 333 gradient
        // triangles. Only the first two kinds are stroked, which makes 1,000 fills and 667 strokes
        // a frame.
        switch (i % 3) {
        case 0:
            c.beginPath();
            c.arc(false, x, y, 12, 0, 2 * pi);
            c.setFillColor(0x3399ffc0);
            c.fill();
            c.setStrokeColor(0x003366ff);
            c.stroke();
            break;
        case 1:
            roundedRect(c, x - 15, y - 10, 30, 20, 5);
            c.setFillColor(0x66cc66c0);
            c.fill();
            c.setStrokeColor(0x225522ff);
            c.stroke();
            break;
        default:
            // Moving the origin lets the same triangle coordinates and gradient bytes serve each
            // position. Without the matching restore the translations would add up from shape to
            // shape and shift everything drawn later.
            c.save();
            c.translate(x, y);
            c.setFillPaint(0, gradient.data(), gradient.size());
            c.beginPath();
            c.moveTo(0, -14);
            c.lineTo(14, 10);
            c.lineTo(-14, 10);
            c.closePath();
            c.fill();
            c.restore();
            break;
        }
    }
}

class NullBackend final : public VectorBackendInterface {
public:
    bool edgeAntiAlias() const override { return true; }
    bool create() override { return true; }
    // Counting up before returning gives each texture its own id, starting at 1.
    int32_t createTexture(VectorTextureType, int32_t, int32_t, int32_t, const uint8_t*) override { return ++m_ids; }
    bool deleteTexture(int32_t) override { return true; }
    void viewport(float, float, float) override { }
    void flush(bool) override { }
    void fill(const VectorPaint&, const VectorCompositeOperation&, const VectorScissor&, float, const PathBounds&,
        const PathCache& cache) override
    {
        // Marks the vertex data as used, so the compiler cannot drop the work that leads to it.
        benchmark::DoNotOptimize(cache.vertices.data());
    }
    void stroke(const VectorPaint&, const VectorCompositeOperation&, const VectorScissor&, float, float,
        const PathCache& cache) override
    {
        benchmark::DoNotOptimize(cache.vertices.data());
    }
    void clip(const VectorCompositeOperation&, const PathCache&) override { }
    void clipPop() override { }
    // Rectangles over the whole frame are tessellated too: that is what is measured.
    bool clearTarget(const VectorColor&) override { return false; }
    void text(
        std::unique_ptr<TextCmd>, const VectorCompositeOperation&, const VectorPaint&, const VectorScissor&) override
    {
    }
    void image(
        std::unique_ptr<ImageCmd>, const VectorCompositeOperation&, const VectorPaint&, const VectorScissor&) override
    {
    }

private:
    int32_t m_ids { 0 };
};

void vectorPathsPerFrame(benchmark::State& state)
{
    bench::BenchScreen screen(width, height);
    if (!screen.context()) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    {
        // The inner block ends before screen does, so the target and then the shared context are
        // destroyed while the GL screen still exists.
        auto shared
            = Shared2dContext::create(GLContext::create(screen.context(), GLContext::Alpha | GLContext::Stencil));
        test::VectorCanvasTarget target(*shared, width, height);
        if (!target.renderer) {
            state.SkipWithError("the vector program did not build");
            return;
        }
        // The cast is unchecked and depends on the target's renderer being built on a
        // VectorGLBackend.
        auto& backend = static_cast<VectorGLBackend&>(target.renderer->context().backend());
        const std::vector<uint8_t> gradient = gradientBuffer();
        size_t calls = 0;
        uint32_t draws = 0;
        for (auto _ : state) {
            target.clear(1, 1, 1, 1);
            // Taken after the clear, so any draw the clear makes is left out of the count. Both
            // counts are overwritten each iteration, and the counters report the last frame.
            const uint32_t before = GLStateCache::drawCallCount();
            target.frame([&](VectorRenderer& r) {
                drawScene(r.context(), gradient);
                // Read inside the callback, once the scene has been issued but before target.frame
                // finishes the frame.
                calls = backend.callCount();
            });
            glFinish();
            draws = GLStateCache::drawCallCount() - before;
        }
        state.counters["paths"] = shapesPerFrame;
        state.counters["backend calls"] = double(calls);
        state.counters["GL draws"] = double(draws);
    }
}
// Wall time is used because driver work may run on other threads, which the CPU time of this one
// would miss.
BENCHMARK(vectorPathsPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void vectorTessellationPathsPerSecond(benchmark::State& state)
{
    auto context = VectorContext::create(std::make_unique<NullBackend>());
    const std::vector<uint8_t> gradient = gradientBuffer();
    for (auto _ : state) {
        context->beginFrame(width, height, 1);
        drawScene(*context, gradient);
        context->endFrame(false);
    }
    // Items are shapes, not fills and strokes: 50 iterations count as 50,000.
    state.SetItemsProcessed(int64_t(state.iterations()) * shapesPerFrame);
}
BENCHMARK(vectorTessellationPathsPerSecond)->Unit(benchmark::kMillisecond);

} // namespace

// A frame of particles on Mesa: a seeded emitter scatters turned copies of a
// small opaque image, its quads go through the display-list renderer, and
// the pixels read back are compared with a reference drawn on the CPU from
// the particles' own positions, sizes and rotations.
#include "tests/rt2/render2d/displaylist/RendererFixture.h"

#include "rt2/render2d/displaylist/ParticleDrawing.h"
#include "rt2/render2d/displaylist/ParticleSystemNode.h"
#include "rt2/render2d/displaylist/UpdateCallbackList.h"

#include <cmath>
#include <cstdlib>
#include <utility>

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr int W = 100; // the fixture's screen
constexpr int H = 80;
constexpr int imageW = 8;
constexpr int imageH = 6;
const Pixel imageColor { 200, 40, 80, 255 };

// Draws each particle quad as the render traversal draws a region: the
// particle's transform appended to the target's matrix, the particle's alpha
// in place of the inherited one, both restored afterwards.
class RendererParticleSink final : public ParticleQuadSink {
public:
    RendererParticleSink(Renderer& renderer, uint32_t bitmapId)
        : m_renderer(renderer)
        , m_bitmapId(bitmapId)
    {
    }
    void drawParticleQuad(
        const DisplayMatrix& m, float alpha, const DisplayRect& source, const DisplayRect& destination) override
    {
        DrawTarget& target = *m_renderer.currentTarget();
        const DrawMatrix saved = target.matrix;
        const float savedAlpha = target.alpha;
        const DrawMatrix& s = saved;
        target.matrix = { s.a * m.a + s.c * m.b, s.b * m.a + s.d * m.b, s.a * m.c + s.c * m.d, s.b * m.c + s.d * m.d,
            s.a * m.tx + s.c * m.ty + s.tx, s.b * m.tx + s.d * m.ty + s.ty };
        target.alpha = alpha;
        m_renderer.pushQuad(false, source.x, source.y, source.width, source.height, destination.x, destination.y,
            destination.width, destination.height, imageW, imageH);
        m_renderer.commands().writeDraw(m_bitmapId, 0, 2);
        target.matrix = saved;
        target.alpha = savedAlpha;
    }

private:
    Renderer& m_renderer;
    uint32_t m_bitmapId;
};

class ParticleFrameTest : public RendererFixture { };

TEST_F(ParticleFrameTest, ParticlesDrawWhereTheyAreTurnedAboutTheirCentres)
{
    std::vector<uint8_t> pixels;
    for (int k = 0; k < imageW * imageH; ++k)
        pixels.insert(pixels.end(), imageColor.begin(), imageColor.end());
    const uint32_t bitmap = addImage(pixels, imageW, imageH);

    std::srand(11);
    ParticleSystemNode system;
    system.setBitmapData(m_holder->bitmapDataTable().refOf(int32_t(bitmap)));
    system.setRegion({ 0, 0, imageW, imageH, 0, 0, imageW, imageH, imageW, imageH, 0 });
    // Still particles of the image's size around (50, 40), turned at random, opaque.
    const std::pair<int, float> pairs[] = { { 0, 50 }, { 1, 40 }, { 3, 12 }, { 4, 40 }, { 5, 30 }, { 10, 1000 },
        { 14, imageW }, { 16, imageW }, { 18, 360 }, { 19, 360 }, { 20, 360 }, { 21, 360 }, { 26, 1 }, { 28, 1 } };
    std::vector<float> config;
    for (const auto& [key, value] : pairs)
        config.insert(config.end(), { float(key), value });
    system.setConfig(config);
    system.start();
    UpdateCallbackList::shared().run(1000);
    ASSERT_EQ(12, system.liveCount());

    frame([&] {
        // The particle's alpha replaces the alpha the target inherited.
        renderer->currentTarget()->alpha = 0.25f;
        RendererParticleSink sink(*renderer, bitmap);
        drawParticles(system, 0, 0, sink);
    });
    *renderer->currentTarget() = DrawTarget {};

    // Reference: each particle covers its image's rectangle centred on
    // (x, y), turned by its rotation, unless the whole degrees are a multiple
    // of 360. Pixels whose centre is near an edge are not compared.
    expectPixels(readBack(W, H), W, H, [&](float px, float py) -> std::optional<Pixel> {
        bool inside = false;
        for (const auto& particle : system.particles()) {
            float radians = particle->rotation * 3.14159265f / 180;
            if (std::fmod(std::trunc(particle->rotation), 360.0f) == 0)
                radians = 0;
            const float dx = px - particle->x;
            const float dy = py - particle->y;
            const float u = (std::cos(radians) * dx + std::sin(radians) * dy) / particle->scale;
            const float v = (-std::sin(radians) * dx + std::cos(radians) * dy) / particle->scale;
            const float marginU = imageW / 2.0f - std::fabs(u);
            const float marginV = imageH / 2.0f - std::fabs(v);
            if (std::fabs(marginU) < 0.75f && marginV > -0.75f)
                return std::nullopt;
            if (std::fabs(marginV) < 0.75f && marginU > -0.75f)
                return std::nullopt;
            inside |= marginU > 0 && marginV > 0;
        }
        return inside ? premultiplied(imageColor) : Pixel { 0, 0, 0, 0 };
    });
    system.stop(true);
}

} // namespace

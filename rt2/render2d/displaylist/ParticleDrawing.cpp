// Particle matrices and the quads of a particle system. The quads go to a
// sink rather than to a renderer type, so that the particle system does not
// depend on how the renderer batches them.
#include "rt2/render2d/displaylist/ParticleDrawing.h"

#include "rt2/render2d/displaylist/Particle.h"
#include "rt2/render2d/displaylist/ParticleSystemBase.h"

#include <cmath>

namespace vorel {

namespace {

constexpr float radiansPerDegree = 0.017453292f;

} // namespace

DisplayMatrix particleMatrix(const Particle& particle, int32_t hx, int32_t hy)
{
    const float r = particle.rotation;
    float sin = 0;
    float cos = 1;
    if (std::fmod(std::trunc(r), 360.0f) != 0) {
        sin = std::sin(r * radiansPerDegree);
        cos = std::cos(r * radiansPerDegree);
    }
    const float s = particle.scale;
    DisplayMatrix m;
    appendMatrix(m, { cos * s, sin * s, -sin * s, cos * s, particle.x, particle.y });
    m.tx -= m.a * float(hx) + m.c * float(hy);
    m.ty -= m.b * float(hx) + m.d * float(hy);
    return m;
}

int32_t regionCeiling(float size)
{
    const double c = std::ceil(double(size));
    return std::isfinite(c) && c >= -2147483648.0 && c <= 2147483647.0 ? int32_t(c) : 0;
}

void drawParticles(ParticleSystemBase& system, float ox, float oy, ParticleQuadSink& sink)
{
    if (!system.bitmapData().record())
        return;
    const TextureRegion& region = system.region();
    const int32_t hx = regionCeiling(region.bitmapWidth) / 2;
    const int32_t hy = regionCeiling(region.bitmapHeight) / 2;
    const DisplayRect source { region.bitmapX, region.bitmapY, region.bitmapWidth, region.bitmapHeight };
    const DisplayRect destination { region.offsetX, region.offsetY, region.bitmapWidth, region.bitmapHeight };
    for (const auto& particle : system.particles()) {
        particle->matrix = particleMatrix(*particle, hx, hy);
        DisplayMatrix transform = particle->matrix;
        transform.tx += ox;
        transform.ty += oy;
        sink.drawParticleQuad(transform, particle->alpha, source, destination);
    }
}

} // namespace vorel

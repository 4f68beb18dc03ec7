// How particles are drawn: the matrix of one particle, and the quads of a
// particle system handed, one per live particle, to the renderer.
#pragma once

#include "rt2/render2d/displaylist/DisplayGeometry.h"

#include <cstdint>

namespace vorel {

class Particle;
class ParticleSystemBase;

// The matrix that draws `particle`'s image with its centre at the particle's
// position: scale, then rotation (none when the whole degrees are a multiple
// of 360), then translation to (x, y), with the image's half size (hx, hy)
// moved to the origin first.
DisplayMatrix particleMatrix(const Particle& particle, int32_t hx, int32_t hy);

// The integer ceiling of a region size; sizes that are no finite 32-bit
// integer read as 0.
int32_t regionCeiling(float size);

// Where drawParticles puts its quads: the renderer draws each one like a
// region of the system's bitmap data, from `source` in the bitmap data to
// `destination` in the particle's space, under `transform` (which replaces
// nothing: the renderer appends it to the current matrix and restores that
// matrix afterwards) and with `alpha` in place of the inherited alpha.
class ParticleQuadSink {
public:
    virtual void drawParticleQuad(
        const DisplayMatrix& transform, float alpha, const DisplayRect& source, const DisplayRect& destination)
        = 0;

protected:
    ~ParticleQuadSink() = default;
};

// One quad per live particle of `system`, in emission order, each moved by
// (ox, oy); nothing without bitmap data. Stores each particle's matrix in it.
void drawParticles(ParticleSystemBase& system, float ox, float oy, ParticleQuadSink& sink);

} // namespace vorel

// Particle and GravityParticle: one particle of a particle system, and the
// kind the gravity emitter makes. Plain state; the system advances it.
#pragma once

#include "rt2/render2d/displaylist/DisplayGeometry.h"

namespace vorel {

class Particle {
public:
    Particle() = default;
    virtual ~Particle() = default;
    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;

    // Back to a fresh particle: at (0, 0), scale 1, unrotated, opaque, 1000 ms to live.
    virtual void reset()
    {
        x = y = 0;
        scale = 1;
        rotation = 0;
        alpha = 1;
        currentTime = 0;
        totalTime = 1000;
        blendMode = 0;
    }

    float x { 0 };
    float y { 0 };
    float scale { 1 };
    float rotation { 0 }; // degrees
    float alpha { 1 };
    float currentTime { 0 }; // ms lived
    float totalTime { 1000 }; // ms to live
    float blendMode { 0 };
    DisplayMatrix matrix; // computed for drawing
};

// A particle under gravity with radial and tangential acceleration; deltas
// are per millisecond.
class GravityParticle final : public Particle {
public:
    void reset() override
    {
        Particle::reset();
        startX = startY = 0;
        velocityX = velocityY = 0;
        radialAcceleration = tangentialAcceleration = 0;
        rotationDelta = scaleDelta = alphaDelta = 0;
    }

    float startX { 0 };
    float startY { 0 };
    float velocityX { 0 };
    float velocityY { 0 };
    float radialAcceleration { 0 };
    float tangentialAcceleration { 0 };
    float rotationDelta { 0 };
    float scaleDelta { 0 };
    float alphaDelta { 0 };
};

} // namespace vorel

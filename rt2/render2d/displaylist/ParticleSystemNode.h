// ParticleSystemNode: the particle-system node (node kind 10), a gravity
// emitter configured by 36 keys that the script sends as (key, value) pairs:
//
//   0, 1 emitter x, y            2 duration ms (−1 endless)   3 maximum live
//   4, 5 start x, y variance     6, 7 gravity x, y            8, 9 speed ±
//   10, 11 lifespan ms ±         12, 13 angle degrees ±       14, 15 start size ±
//   16, 17 end size ±            18, 19 start rotation ±      20, 21 end rotation ±
//   22, 23 radial acceleration ± 24, 25 tangential accel. ±   26, 27 start alpha ±
//   28, 29 end alpha ±           30 blend mode                31-34 emitter bounds
//   35 particles emitted at once when configured
//
// A variance v makes the value uniform in base − v .. base + v, drawn from
// the C library's rand() (so a seeded rand repeats a run).
// REQUIRES: main thread only.
#pragma once

#include "rt2/render2d/displaylist/ParticleSystemBase.h"

#include <array>

namespace vorel {

class ParticleSystemNode final : public ParticleSystemBase {
public:
    static constexpr int32_t keyCount = 36;

    ParticleSystemNode() = default;

    void setConfig(std::span<const float> values) override;
    void advanceParticle(Particle& particle, float elapsedMs) override;
    void initParticle(Particle& particle) override;
    std::unique_ptr<Particle> createParticle() override;

private:
    std::array<float, keyCount> m_config {};
    int32_t m_blendMode { 0 };
};

} // namespace vorel

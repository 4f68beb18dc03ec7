// The gravity emitter: configuration, and how its particles start and move.
//
// Counts from script: the maximum (key 3) and the burst (key 35) are script
// floats. A value that is not finite counts as 0, and both are capped at the
// quads one frame holds, with a log line when cut; before, a huge or NaN
// maximum turned into an undefined integer conversion and an emitter that
// could allocate without bound. Pinned by ParticleSystemTest.CountsFromScriptAreBounded.
#include "rt2/render2d/displaylist/ParticleSystemNode.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorel {

namespace {

// Turns the script's key and value floats into emitter settings, then gives particles a random
// start and moves them. setConfig keeps the values in m_config, which the enum numbers index, so a
// key must stay below keyCount. initParticle draws the random values once, at the start of a life,
// while advanceParticle reads gravity from m_config at each step, so new gravity also reaches
// particles already alive. Both cast to GravityParticle, the type createParticle makes.
enum Key : int32_t {
    EmitterX = 0,
    EmitterY = 1,
    Duration = 2,
    MaxParticles = 3,
    StartXVariance = 4,
    StartYVariance = 5,
    GravityX = 6,
    GravityY = 7,
    Speed = 8,
    SpeedVariance = 9,
    Lifespan = 10,
    LifespanVariance = 11,
    Angle = 12,
    AngleVariance = 13,
    StartSize = 14,
    StartSizeVariance = 15,
    EndSize = 16,
    EndSizeVariance = 17,
    StartRotation = 18,
    StartRotationVariance = 19,
    EndRotation = 20,
    EndRotationVariance = 21,
    RadialAcceleration = 22,
    RadialAccelerationVariance = 23,
    TangentialAcceleration = 24,
    TangentialAccelerationVariance = 25,
    StartAlpha = 26,
    StartAlphaVariance = 27,
    EndAlpha = 28,
    EndAlphaVariance = 29,
    BlendMode = 30,
    BoundsX = 31,
    BoundsY = 32,
    BoundsWidth = 33,
    BoundsHeight = 34,
    Burst = 35,
};

constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;

// base ± variance, uniform, from rand().
float vary(float base, float variance)
{
    // r scales rand() so that 2r − 1 runs from −1 to 1: base 10, variance 2 and r = 0.75 give 11.
    // One number is drawn even for a variance of 0, so adding, removing or reordering calls
    // changes what a seeded run produces.
    const double r = std::rand() / 2147483647.0;
    return float(base + variance * (2 * r - 1));
}

// A particle count sent as a float: not finite counts as 0, more than one
// frame's quads is cut to that, with a log line.
float boundedCount(float value, const char* what)
{
    if (!std::isfinite(value))
        return 0;
    if (value > float(ParticleSystemBase::particleLimit)) {
        log(LogLevel::Warning, "particle system: %s %g cut to %d", what, double(value),
            ParticleSystemBase::particleLimit);
        return float(ParticleSystemBase::particleLimit);
    }
    // A fraction passes through: 2.5 stays 2.5 until the caller converts it.
    return value;
}

int32_t truncatedInt(float value)
{
    if (!std::isfinite(value))
        return 0;
    // The clamp is done in double because float cannot hold 2147483647 exactly; it would round up
    // to 2147483648, which does not fit int32_t.
    return int32_t(std::clamp(double(value), -2147483648.0, 2147483647.0));
}

} // namespace

void ParticleSystemNode::setConfig(std::span<const float> values)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A last key without a value is ignored. Keys not sent keep the values of earlier calls, and
    // when a key comes twice the later value stays.
    for (size_t k = 0; k + 1 < values.size(); k += 2) {
        const float keyValue = values[k];
        // Tested before the conversion, since converting NaN or an out-of-range float to an
        // integer is undefined. The cast drops the fraction, so −0.9 becomes key 0 and 35.9 key
        // 35, while 36 is skipped.
        if (!(keyValue > -1 && keyValue < float(keyCount)))
            continue;
        const auto key = int32_t(keyValue);
        const float value = values[k + 1];
        m_config[size_t(key)] = value;
        if (key == Duration) {
            m_duration = value;
            m_finiteDuration = std::fabs(value + 1) > 1e-7f;
        } else if (key == BlendMode) {
            m_blendMode = truncatedInt(value);
        }
    }
    const float maximum = boundedCount(m_config[MaxParticles], "maximum particle count");
    m_maxParticles = int32_t(maximum);
    m_emitterX = m_config[EmitterX];
    m_emitterY = m_config[EmitterY];
    // The time between births that keeps the emitter full: a lifespan of 1000 ms and a maximum of
    // 50 give 20 ms. The maximum is the one already cut to the limit.
    m_emitInterval = m_config[Lifespan] / maximum;
    // Bounds count only when both sides are positive; otherwise the earlier bounds and mask stay.
    if (m_config[BoundsWidth] > 0 && m_config[BoundsHeight] > 0) {
        m_emitterBounds = { m_config[BoundsX], m_config[BoundsY], m_config[BoundsWidth], m_config[BoundsHeight] };
        setMaskRect(m_emitterBounds);
    }
    // Comes last, after the limits, interval and bounds above are in place.
    const float burst = boundedCount(m_config[Burst], "burst");
    if (burst > 0)
        emitBurst(int32_t(burst));
}

std::unique_ptr<Particle> ParticleSystemNode::createParticle()
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::make_unique<GravityParticle>();
}

void ParticleSystemNode::initParticle(Particle& base)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto& p = static_cast<GravityParticle&>(base);
    const float lifespan = vary(m_config[Lifespan], m_config[LifespanVariance]);
    p.currentTime = 0;
    // The total is stored before the early return, so a particle without a life has a total time
    // of 0 and its other fields are left as they were. The return also keeps the divisions by
    // lifespan below from dividing by zero.
    p.totalTime = std::max(lifespan, 0.0f);
    if (lifespan <= 0)
        return;

    p.x = vary(m_emitterX, m_config[StartXVariance]);
    p.y = vary(m_emitterY, m_config[StartYVariance]);
    // The origin is the emitter, not the particle's own varied start; advanceParticle measures the
    // radial direction from it.
    p.startX = m_emitterX;
    p.startY = m_emitterY;

    // Angle 0 sends the particle along +x and 90 along +y.
    const double angle = vary(m_config[Angle], m_config[AngleVariance]) * radiansPerDegree;
    const float speed = vary(m_config[Speed], m_config[SpeedVariance]);
    p.velocityX = float(std::cos(angle) * speed);
    p.velocityY = float(std::sin(angle) * speed);

    p.radialAcceleration = vary(m_config[RadialAcceleration], m_config[RadialAccelerationVariance]);
    p.tangentialAcceleration = vary(m_config[TangentialAcceleration], m_config[TangentialAccelerationVariance]);

    // The floor of 0.1 keeps a large variance from giving a zero or negative size.
    const float startSize = std::max(vary(m_config[StartSize], m_config[StartSizeVariance]), 0.1f);
    const float endSize = std::max(vary(m_config[EndSize], m_config[EndSizeVariance]), 0.1f);
    const float width = m_region.textureWidth;
    // Sizes are in the texture's units and scale is relative to its width: going from 32 to 64 on
    // a texture 64 wide starts at 0.5 and, over 1000 ms, gains 0.0005 per ms to end at 1.
    p.scale = startSize / width;
    p.scaleDelta = (endSize - startSize) / lifespan / width;

    p.rotation = vary(m_config[StartRotation], m_config[StartRotationVariance]);
    p.rotationDelta = (vary(m_config[EndRotation], m_config[EndRotationVariance]) - p.rotation) / lifespan;

    p.alpha = vary(m_config[StartAlpha], m_config[StartAlphaVariance]);
    p.alphaDelta = (vary(m_config[EndAlpha], m_config[EndAlphaVariance]) - p.alpha) / lifespan;

    // setConfig only stores the mode; it is passed on here, whenever a particle with a positive
    // lifespan starts.
    p.blendMode = float(m_blendMode);
    setBlendMode(m_blendMode);
}

void ParticleSystemNode::advanceParticle(Particle& base, float elapsedMs)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto& p = static_cast<GravityParticle&>(base);
    float dt = elapsedMs / 1000;
    p.currentTime += dt;
    dt = std::min(dt, p.totalTime - p.currentTime);

    const float dx = p.x - p.startX;
    const float dy = p.y - p.startY;
    // The floor avoids a division by zero. A particle exactly on the emitter gets the direction
    // (0, 0), so only gravity acts on it.
    const float distance = std::max(std::sqrt(dx * dx + dy * dy), 0.01f);
    const float nx = dx / distance;
    const float ny = dy / distance;

    // (nx, ny) points away from the emitter and (−ny, nx) is at right angles to it. For a particle
    // straight along +x, radial acceleration changes only the x velocity and tangential only the y
    // velocity.
    p.velocityX += dt * (m_config[GravityX] + p.radialAcceleration * nx - p.tangentialAcceleration * ny);
    p.velocityY += dt * (p.tangentialAcceleration * nx + m_config[GravityY] + p.radialAcceleration * ny);
    // Uses the velocity just updated; moving the position first would change every path.
    p.x += dt * p.velocityX;
    p.y += dt * p.velocityY;

    // The deltas are per millisecond and dt is in seconds, hence the factor 1000. The floor at 0
    // keeps the scale from turning negative.
    p.scale = std::max(p.scale + dt * p.scaleDelta * 1000, 0.0f);
    p.rotation += p.rotationDelta * dt * 1000;
    p.alpha += p.alphaDelta * dt * 1000;
}

} // namespace vorel

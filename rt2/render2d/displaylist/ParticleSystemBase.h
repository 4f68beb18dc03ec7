// ParticleSystemBase: an emitter of textured particles, driven natively once
// the script has started it. It carries everything but the configuration:
// emission, the per-frame update, the pool of retired particles, bounds and
// the region and bitmap data the particles show. The kind of particle and how
// it moves come from the derived class (ParticleSystemNode, the gravity
// emitter, is the only one).
//
// While running, the system is an entry of UpdateCallbackList and advances by
// the milliseconds the script passes to nrUpdateCallbackList. When a finite
// emission has ended and its last particle has died, the system calls
// "oncomplete" on its script handle.
// REQUIRES: main thread only.
#pragma once

#include "rt2/render2d/displaylist/BitmapDataRecord.h"
#include "rt2/render2d/displaylist/DisplayNode.h"
#include "rt2/render2d/displaylist/Particle.h"
#include "rt2/render2d/displaylist/ParticleOperations.h"
#include "rt2/render2d/displaylist/TextureRegion.h"
#include "rt2/render2d/displaylist/UpdateCallbackList.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vorel {

class ParticleSystemBase : public DisplayNode, public ParticleOperations, public UpdateCallback {
public:
    // The most particles one system keeps alive (and one burst emits): the
    // quads one frame of the renderer holds.
    static constexpr int32_t particleLimit = 16382;

    // Clears the particles and leaves the update list.
    ~ParticleSystemBase() override;

    // The emitter bounds when set, else the union of the particles' boxes.
    void measureContentBounds(DisplayRect& rect) override;

    // The configuration: `values` are pairs (key, value).
    virtual void setConfig(std::span<const float> values) = 0;
    // Moves `particle` on by `elapsedMs`.
    virtual void advanceParticle(Particle& particle, float elapsedMs) = 0;
    // Gives a new or reused particle its start values.
    virtual void initParticle(Particle& particle) = 0;
    virtual std::unique_ptr<Particle> createParticle() = 0;

    // Joins the update list; nothing when running already or without a
    // positive emission interval.
    void start();
    // Ends emission and leaves the update list; `clear` also removes every
    // particle, else they stay where they are and are still drawn.
    void stop(bool clear);
    // One frame: emission, then every particle advanced or retired, then the
    // completion of a finite emission.
    void update(float elapsedMs) override;

    // A particle from the pool (or a new one), started and appended.
    void emitParticle();
    // Retires the live particle at `index` to the pool; nothing for an index outside.
    void removeParticle(size_t index);
    // Deletes every live and pooled particle and zeroes the mask rectangle.
    void clearParticles();

    // ParticleOperations (the display-list commands).
    void setParticleConfig(std::span<const float> values) override { setConfig(values); }
    void startParticles() override { start(); }
    void stopParticles(bool clear) override { stop(clear); }
    void setBitmapData(BitmapDataRefPtr bitmapData) override { m_bitmapData = std::move(bitmapData); }
    void setRegion(const TextureRegion& region) override { m_region = region; }

    const TextureRegion& region() const { return m_region; }
    const BitmapDataRefPtr& bitmapData() const { return m_bitmapData; }
    int32_t maxParticles() const { return m_maxParticles; }
    int32_t liveCount() const { return m_liveCount; }
    float emitTime() const { return m_emitTime; }
    float emitInterval() const { return m_emitInterval; }
    float duration() const { return m_duration; }
    bool isFiniteDuration() const { return m_finiteDuration; }
    bool isRunning() const { return m_running; }
    const DisplayRect& emitterBounds() const { return m_emitterBounds; }
    // Live particles in emission order; the system owns them.
    const std::vector<std::unique_ptr<Particle>>& particles() const { return m_particles; }
    size_t pooledCount() const { return m_pool.size(); }

protected:
    ParticleSystemBase();

    // Emits particles while fewer than `count` live (and room is left).
    void emitBurst(int32_t count);

    TextureRegion m_region;
    int32_t m_maxParticles { 200 };
    int32_t m_liveCount { 0 };
    float m_emitTime { 0 };
    float m_emitInterval { 0 };
    float m_emitterX { 0 };
    float m_emitterY { 0 };
    float m_duration { -1 };
    bool m_finiteDuration { false };
    bool m_running { false };
    DisplayRect m_emitterBounds;
    DisplayRect m_particleBounds;
    BitmapDataRefPtr m_bitmapData;

private:
    void emitDue();
    // Calls "oncomplete" on the script handle. The call may delete this
    // system: nothing of it is touched afterwards.
    void complete();

    std::vector<std::unique_ptr<Particle>> m_pool;
    std::vector<std::unique_ptr<Particle>> m_particles;
};

} // namespace vorel

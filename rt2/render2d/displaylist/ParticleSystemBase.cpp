// Emission, update, pooling and bounds of a particle system.
//
// Emission bound: the update's loop "emit one particle when there is room,
// then take one interval off the accumulator, while the accumulator is
// positive" never ended for an interval too small to change the accumulator,
// and ran once per interval even with no room left. Now it emits at most the
// room left, stops when taking an interval off changes nothing, and drains a
// full system's accumulator in one step. Pinned by
// ParticleSystemTest.EmissionEndsForAnyInterval.
#include "rt2/render2d/displaylist/ParticleSystemBase.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/render2d/displaylist/DisplayNodeHandle.h"
#include "rt2/render2d/displaylist/ParticleDrawing.h"

#include <algorithm>
#include <cmath>

namespace vorel {

ParticleSystemBase::ParticleSystemBase()
    : DisplayNode(NodeType::ParticleSystem)
{
}

ParticleSystemBase::~ParticleSystemBase()
{
    UpdateCallbackList::shared().remove(*this);
    m_particles.clear();
    m_pool.clear();
    m_liveCount = 0;
}

void ParticleSystemBase::start()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_running || !(m_emitInterval > 0) || !std::isfinite(m_emitInterval))
        return;
    m_running = true;
    UpdateCallbackList::shared().add(*this);
}

void ParticleSystemBase::stop(bool clear)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_duration = 0;
    if (clear)
        clearParticles();
    UpdateCallbackList::shared().remove(*this);
    m_running = false;
}

void ParticleSystemBase::emitDue()
{
    while (m_emitTime > 0) {
        if (m_liveCount >= m_maxParticles) {
            // No room: the rest of the loop would only take intervals off.
            const float next = m_emitTime - m_emitInterval;
            if (next != m_emitTime) {
                const double steps = std::max(1.0, std::ceil(double(m_emitTime) / double(m_emitInterval)));
                m_emitTime = float(double(m_emitTime) - steps * double(m_emitInterval));
            }
            return;
        }
        emitParticle();
        const float next = m_emitTime - m_emitInterval;
        if (next == m_emitTime)
            return;
        m_emitTime = next;
    }
}

void ParticleSystemBase::update(float elapsedMs)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_running)
        return;
    if (!m_finiteDuration || m_duration > 0) {
        m_emitTime += elapsedMs;
        emitDue();
        if (m_duration > 0)
            m_duration = std::max(m_duration - elapsedMs, 0.0f);
    }
    size_t i = 0;
    while (i < m_particles.size()) {
        Particle& particle = *m_particles[i];
        if (particle.currentTime >= particle.totalTime) {
            removeParticle(i);
            continue;
        }
        advanceParticle(particle, elapsedMs);
        particle.currentTime += elapsedMs;
        ++i;
    }
    if (m_liveCount == 0 && std::fabs(m_duration) <= 1e-7f)
        complete();
}

void ParticleSystemBase::complete()
{
    // The system leaves the list and stops before the script runs: the
    // script may delete it (and so this object) inside "oncomplete".
    UpdateCallbackList::shared().remove(*this);
    m_running = false;
    if (auto* handle = dynamic_cast<CoreObject*>(this->handle()))
        callJSMethod(handle, "oncomplete");
}

void ParticleSystemBase::emitParticle()
{
    VOREL_ASSERT_MAIN_THREAD();
    std::unique_ptr<Particle> particle;
    if (m_pool.empty()) {
        particle = createParticle();
    } else {
        particle = std::move(m_pool.back());
        m_pool.pop_back();
        particle->reset();
    }
    initParticle(*particle);
    m_particles.push_back(std::move(particle));
    ++m_liveCount;
}

void ParticleSystemBase::emitBurst(int32_t count)
{
    while (m_liveCount < count && m_liveCount < m_maxParticles)
        emitParticle();
}

void ParticleSystemBase::removeParticle(size_t index)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (index >= m_particles.size())
        return;
    std::unique_ptr<Particle> particle = std::move(m_particles[index]);
    particle->reset();
    m_pool.push_back(std::move(particle));
    m_particles.erase(m_particles.begin() + std::ptrdiff_t(index));
    --m_liveCount;
}

void ParticleSystemBase::clearParticles()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_particles.clear();
    m_pool.clear();
    setMaskRect({});
    m_liveCount = 0;
}

void ParticleSystemBase::measureContentBounds(DisplayRect& rect)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_emitterBounds.width > 0 && m_emitterBounds.height > 0) {
        rect = m_emitterBounds;
        return;
    }
    if (!m_particles.empty() && m_bitmapData.record()) {
        const int32_t width = regionCeiling(m_region.bitmapWidth);
        const int32_t height = regionCeiling(m_region.bitmapHeight);
        const DisplayRect image { 0, 0, float(width), float(height) };
        float left = 0, top = 0, right = 0, bottom = 0;
        bool first = true;
        for (const auto& particle : m_particles) {
            const PaddedBounds box = paddedScreenBounds(image, particleMatrix(*particle, width / 2, height / 2));
            if (first) {
                left = box.left, top = box.top, right = box.right, bottom = box.bottom;
                first = false;
                continue;
            }
            left = std::min(left, box.left);
            top = std::min(top, box.top);
            right = std::max(right, box.right);
            bottom = std::max(bottom, box.bottom);
        }
        m_particleBounds = { left, top, right - left, bottom - top };
        rect = m_particleBounds;
        return;
    }
    if (m_particleBounds.width > 0 && m_particleBounds.height > 0) {
        rect = m_particleBounds;
        m_particleBounds = {};
        return;
    }
    rect = {};
}

} // namespace vorel

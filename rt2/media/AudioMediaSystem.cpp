/*
 * Forwards the tick, pause and resume to an engine that may not exist yet. After init has allowed
 * it, the first startEngine builds the engine; until then update does nothing, and pause and
 * resume only record the state. The static lookups reach the same object from a context: engineOf
 * just looks, startEngineOf may build.
 */
#include "rt2/media/AudioMediaSystem.h"

#include "rt2/base/MainThread.h"
#include "rt2/core/NativeContext.h"
#include "rt2/media/AudioEngine.h"

namespace vorel {

AudioMediaSystem::AudioMediaSystem(
    NativeContext& context, DeviceMaker makeDevice, std::function<bool()> isApplicationActive)
    : m_context(context)
    , m_makeDevice(makeDevice ? std::move(makeDevice) : DeviceMaker(AudioDevice::openDefault))
    , m_isApplicationActive(std::move(isApplicationActive))
{
    VOREL_ASSERT_MAIN_THREAD();
}

AudioMediaSystem::~AudioMediaSystem() = default;

void AudioMediaSystem::init()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_running = true;
}

AudioEngine* AudioMediaSystem::startEngine()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_engine && m_running) {
        m_engine = std::make_unique<AudioEngine>(m_context, m_makeDevice(), m_isApplicationActive);
        // An engine built during a pause missed the pause call, so it gets it here.
        if (m_paused)
            m_engine->pause();
    }
    return m_engine.get();
}

void AudioMediaSystem::pause()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_paused = true;
    if (m_engine)
        m_engine->pause();
}

void AudioMediaSystem::resume()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_paused = false;
    if (m_engine)
        m_engine->resume();
}

void AudioMediaSystem::update(float)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_engine)
        m_engine->update();
}

void AudioMediaSystem::destroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Cleared first, so that startEngine cannot build a new engine once this one goes.
    m_running = false;
    m_engine.reset();
}

AudioEngine* AudioMediaSystem::engineOf(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The cast gives null for another kind of media system as well as for none.
    auto* media = dynamic_cast<AudioMediaSystem*>(context.mediaSystem.get());
    return media ? media->engine() : nullptr;
}

AudioEngine* AudioMediaSystem::startEngineOf(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto* media = dynamic_cast<AudioMediaSystem*>(context.mediaSystem.get());
    return media ? media->startEngine() : nullptr;
}

} // namespace vorel

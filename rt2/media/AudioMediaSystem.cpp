#include "rt2/media/AudioMediaSystem.h"

#include "rt2/core/NativeContext.h"
#include "rt2/media/AudioEngine.h"

namespace vorel {

AudioMediaSystem::AudioMediaSystem(
    NativeContext& context, DeviceMaker makeDevice, std::function<bool()> isApplicationActive)
    : m_context(context)
    , m_makeDevice(makeDevice ? std::move(makeDevice) : DeviceMaker(AudioDevice::openDefault))
    , m_isApplicationActive(std::move(isApplicationActive))
{
}

AudioMediaSystem::~AudioMediaSystem() = default;

void AudioMediaSystem::init()
{
    m_running = true;
}

AudioEngine* AudioMediaSystem::startEngine()
{
    if (!m_engine && m_running) {
        m_engine = std::make_unique<AudioEngine>(m_context, m_makeDevice(), m_isApplicationActive);
        if (m_paused)
            m_engine->pause();
    }
    return m_engine.get();
}

void AudioMediaSystem::pause()
{
    m_paused = true;
    if (m_engine)
        m_engine->pause();
}

void AudioMediaSystem::resume()
{
    m_paused = false;
    if (m_engine)
        m_engine->resume();
}

void AudioMediaSystem::update(float)
{
    if (m_engine)
        m_engine->update();
}

void AudioMediaSystem::destroy()
{
    m_running = false;
    m_engine.reset();
}

AudioEngine* AudioMediaSystem::engineOf(NativeContext& context)
{
    auto* media = dynamic_cast<AudioMediaSystem*>(context.mediaSystem.get());
    return media ? media->engine() : nullptr;
}

AudioEngine* AudioMediaSystem::startEngineOf(NativeContext& context)
{
    auto* media = dynamic_cast<AudioMediaSystem*>(context.mediaSystem.get());
    return media ? media->startEngine() : nullptr;
}

} // namespace vorel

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
    if (!m_engine)
        m_engine = std::make_unique<AudioEngine>(m_context, m_makeDevice(), m_isApplicationActive);
}

void AudioMediaSystem::pause()
{
    if (m_engine)
        m_engine->pause();
}

void AudioMediaSystem::resume()
{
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
    m_engine.reset();
}

AudioEngine* AudioMediaSystem::engineOf(NativeContext& context)
{
    auto* media = dynamic_cast<AudioMediaSystem*>(context.mediaSystem.get());
    return media ? media->engine() : nullptr;
}

} // namespace vorel

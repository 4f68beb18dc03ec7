// AudioMediaSystem: the runtime context's media system with the audio engine:
// it makes the engine at the context's init, drives it from the tick and the
// player's pause and resume, and destroys it at the context's stop.
// REQUIRES: main thread only.
#pragma once

#include "platform/audio/AudioDevice.h"
#include "rt2/core/MediaSystem.h"

#include <functional>
#include <memory>

namespace vorel {

class AudioEngine;
class NativeContext;

class AudioMediaSystem final : public MediaSystem {
public:
    // Opens the output device for a new engine; null: no device.
    using DeviceMaker = std::function<std::unique_ptr<AudioDevice>()>;

    // `context` outlives the media system. `makeDevice` null: the default
    // output (AudioDevice::openDefault). `isApplicationActive` null: always active.
    AudioMediaSystem(NativeContext& context, DeviceMaker makeDevice, std::function<bool()> isApplicationActive);
    ~AudioMediaSystem() override;

    // Makes the engine when there is none.
    void init() override;
    void pause() override;
    void resume() override;
    void update(float dt) override;
    void destroy() override;

    AudioEngine* engine() const { return m_engine.get(); }
    // The engine of `context`'s media system; null when it has none.
    static AudioEngine* engineOf(NativeContext& context);

private:
    NativeContext& m_context;
    DeviceMaker m_makeDevice;
    std::function<bool()> m_isApplicationActive;
    std::unique_ptr<AudioEngine> m_engine;
};

} // namespace vorel

// AudioMediaSystem: the runtime context's media system with the audio engine:
// it makes the engine when the game first needs sound (a sound or a video
// loads), not at the context's init: the output device and its OpenAL context
// hold megabytes a game without sound never uses. It drives the engine from
// the tick and the player's pause and resume, and destroys it at the
// context's stop.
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

    // Lets startEngine make the engine (until destroy).
    void init() override;
    void pause() override;
    void resume() override;
    void update(float dt) override;
    void destroy() override;

    // The engine; null until the first startEngine.
    AudioEngine* engine() const { return m_engine.get(); }
    // The engine, made (and opening the device) on the first call between
    // init and destroy, paused when the system is; null outside those.
    AudioEngine* startEngine();
    // The engine of `context`'s media system; null when it has none (yet).
    static AudioEngine* engineOf(NativeContext& context);
    // startEngine of `context`'s media system; null when it has no audio.
    static AudioEngine* startEngineOf(NativeContext& context);

private:
    NativeContext& m_context;
    DeviceMaker m_makeDevice;
    std::function<bool()> m_isApplicationActive;
    std::unique_ptr<AudioEngine> m_engine;
    bool m_running { false };
    bool m_paused { false };
};

} // namespace vorel

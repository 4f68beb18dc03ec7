// VorelAudioEngineSessionHandler: watches the audio session's interruptions
// and the application becoming active for its engine. An interruption that
// ends while the application is in the background is applied when it becomes
// active again.
// REQUIRES: main thread only (the notifications are posted there).
#pragma once

#include <functional>

namespace vorel {

class AudioEngine;
struct Notification;

class VorelAudioEngineSessionHandler {
public:
    static constexpr const char* didBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";

    // Observes both notifications on the default centre. `engine` outlives
    // the handler; `isApplicationActive` tells whether the application is active.
    VorelAudioEngineSessionHandler(AudioEngine& engine, std::function<bool()> isApplicationActive);
    ~VorelAudioEngineSessionHandler();
    VorelAudioEngineSessionHandler(const VorelAudioEngineSessionHandler&) = delete;
    VorelAudioEngineSessionHandler& operator=(const VorelAudioEngineSessionHandler&) = delete;

    void handleInterruption(const Notification& notification);
    // Stops observing (also done by the destructor).
    void destroy();

private:
    AudioEngine& m_engine;
    std::function<bool()> m_isApplicationActive;
    bool m_resumeOnBecomingActive { false };
};

} // namespace vorel

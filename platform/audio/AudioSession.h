// AudioSession: the application's audio session (AVAudioSession's part that the
// audio engine uses): a category, an active switch, and the interruption
// notification, posted on the default notification centre with the session as
// sender and {"AVAudioSessionInterruptionTypeKey": 1 began or 0 ended}.
//
// A desktop has no other audio competing for the output, so the session never
// refuses and nothing here posts interruptions by itself: the host or tests
// post them (postInterruption) where a real system would.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace vorel {

class AudioSession {
public:
    static constexpr const char* interruptionNotification = "AVAudioSessionInterruptionNotification";
    static constexpr const char* interruptionTypeKey = "AVAudioSessionInterruptionTypeKey";

    enum class Category : int32_t { SoloAmbient, Ambient, Playback };
    enum class InterruptionType : int32_t { Ended = 0, Began = 1 };

    // The process's session, made on first use and kept for the life of the process.
    static AudioSession& sharedInstance();

    // Each gives false with a description in `error` when the session refuses.
    bool setCategory(Category category, std::string& error);
    // `notifyOthersOnDeactivation`: other applications' audio may resume.
    bool setActive(bool active, bool notifyOthersOnDeactivation, std::string& error);

    Category category() const { return m_category; }
    bool isActive() const { return m_active; }

    // Posts the interruption notification of `type`.
    void postInterruption(InterruptionType type);

    // Solo ambient, inactive (between tests).
    void reset();

private:
    AudioSession() = default;

    Category m_category { Category::SoloAmbient };
    bool m_active { false };
};

} // namespace vorel

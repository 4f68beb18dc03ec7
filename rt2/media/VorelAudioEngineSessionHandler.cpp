/*
 * Tells the audio engine when an interruption starts and when it is over, holding back the end
 * while the application is not active. Both observers lead to one handler, which tells the
 * notifications apart by name. The only state kept between them is a flag: an end that comes too
 * early sets it, and the next activation delivers that end.
 */
#include "rt2/media/VorelAudioEngineSessionHandler.h"

#include "platform/audio/AudioSession.h"
#include "platform/foundation/NotificationCenter.h"
#include "rt2/base/MainThread.h"
#include "rt2/media/AudioEngine.h"

namespace vorel {

VorelAudioEngineSessionHandler::VorelAudioEngineSessionHandler(
    AudioEngine& engine, std::function<bool()> isApplicationActive)
    : m_engine(engine)
    , m_isApplicationActive(std::move(isApplicationActive))
{
    VOREL_ASSERT_MAIN_THREAD();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, AudioSession::interruptionNotification, &AudioSession::sharedInstance(),
        [this](const Notification& notification) { handleInterruption(notification); });
    center.addObserver(this, didBecomeActiveNotification, nullptr,
        [this](const Notification& notification) { handleInterruption(notification); });
}

VorelAudioEngineSessionHandler::~VorelAudioEngineSessionHandler()
{
    destroy();
}

void VorelAudioEngineSessionHandler::destroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The observers' callbacks capture `this`, so they must be gone before the object is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void VorelAudioEngineSessionHandler::handleInterruption(const Notification& notification)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (notification.name == AudioSession::interruptionNotification) {
        const JsonValue& info = notification.userInfo;
        if (!info.IsObject())
            return;
        const auto type = info.FindMember(AudioSession::interruptionTypeKey);
        if (type == info.MemberEnd() || !type->value.IsInt())
            return;
        if (type->value.GetInt() == int32_t(AudioSession::InterruptionType::Began)) {
            // An end still held back belongs to an earlier interruption; left set, it would make
            // the next activation report the end while this one is still on.
            m_resumeOnBecomingActive = false;
            m_engine.onInterruption(true);
        } else if (type->value.GetInt() == int32_t(AudioSession::InterruptionType::Ended)) {
            // Without a callback the application counts as active, and the end is passed on at
            // once.
            if (!m_isApplicationActive || m_isApplicationActive())
                m_engine.onInterruption(false);
            else
                m_resumeOnBecomingActive = true;
        }
        return;
    }
    if (notification.name == didBecomeActiveNotification && m_resumeOnBecomingActive) {
        m_resumeOnBecomingActive = false;
        m_engine.onInterruption(false);
    }
}

} // namespace vorel

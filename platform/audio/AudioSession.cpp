#include "platform/audio/AudioSession.h"

#include "platform/foundation/NotificationCenter.h"
#include "rt2/base/Json.h"
#include "rt2/base/MainThread.h"

namespace vorel {

AudioSession& AudioSession::sharedInstance()
{
    VOREL_ASSERT_MAIN_THREAD();
    static AudioSession* session = new AudioSession;
    return *session;
}

bool AudioSession::setCategory(Category category, std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_category = category;
    return true;
}

bool AudioSession::setActive(bool active, bool, std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_active = active;
    return true;
}

void AudioSession::postInterruption(InterruptionType type)
{
    VOREL_ASSERT_MAIN_THREAD();
    JsonDocument info(rapidjson::kObjectType);
    info.AddMember(rapidjson::StringRef(interruptionTypeKey), int32_t(type), info.GetAllocator());
    NotificationCenter::defaultCenter().post(interruptionNotification, this, &info);
}

void AudioSession::reset()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_category = Category::SoloAmbient;
    m_active = false;
}

} // namespace vorel

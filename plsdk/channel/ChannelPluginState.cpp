/*
 * Holds the channel login and its own copies of the configuration, user and pay dictionaries. A
 * login change runs through loginStateChange, which updates the flag and the ids and then posts
 * the record on the centre. Each dictionary update replaces the old content whole instead of
 * merging into it.
 */
#include "plsdk/channel/ChannelPluginState.h"

#include "platform/foundation/NotificationCenter.h"
#include "rt2/base/MainThread.h"

namespace vorel {

ChannelPluginState::ChannelPluginState(NotificationCenter& center)
    : m_center(center)
{
    VOREL_ASSERT_MAIN_THREAD();
}

void ChannelPluginState::setChannelCfgDic(const JsonValue& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_channelCfgDic.SetObject();
    if (value.IsObject())
        m_channelCfgDic.CopyFrom(value, m_channelCfgDic.GetAllocator());
}

void ChannelPluginState::loginStateChange(const ChannelLoginNotifyInfo& info)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (info.state == ChannelLoginNotifyInfo::logoutState)
        m_isLogin = false;
    else if (info.state == ChannelLoginNotifyInfo::loginState)
        m_isLogin = true;
    else
        return;
    // Stored before the post, so an observer that reads this state back finds the new ids.
    m_userNick = info.userNick;
    m_userId = info.uid;
    m_sessionId = info.sessionId;
    const JsonDocument userInfo = info.getNotifyDic();
    m_center.post(info.getNotifyName(), nullptr, &userInfo);
}

void ChannelPluginState::replaceEntries(JsonDocument& dictionary, const JsonValue& entries)
{
    // Emptied first, so entries that are not an object leave an empty dictionary; for the same
    // reason they must not refer into this dictionary.
    dictionary.SetObject();
    if (!entries.IsObject())
        return;
    for (const auto& entry : entries.GetObject()) {
        dictionary.AddMember(JsonValue(entry.name, dictionary.GetAllocator()),
            JsonValue(entry.value, dictionary.GetAllocator()), dictionary.GetAllocator());
    }
}

} // namespace vorel

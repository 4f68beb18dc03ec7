// ChannelPluginState: the channel plug-in's login state, the channel
// configuration handed in at start-up and the last order. Login changes go
// through loginStateChange(), which also tells the aggregation library.
// REQUIRES: main thread only; the centre outlives the state.
#pragma once

#include "platform/channel/ChannelRecords.h"
#include "plsdk/channel/ChannelNotifyInfo.h"
#include "rt2/base/Json.h"

#include <string>

namespace vorel {

class NotificationCenter;

class ChannelPluginState {
public:
    explicit ChannelPluginState(NotificationCenter& center);
    ChannelPluginState(const ChannelPluginState&) = delete;
    ChannelPluginState& operator=(const ChannelPluginState&) = delete;

    // The live plug-in's state; null while there is no plug-in.
    static ChannelPluginState* defaultCooperater();

    // State 2 logs out, state 1 logs in, any other state changes nothing at
    // all; then the record's ids become the held ones and its notification is
    // posted (object nil).
    void loginStateChange(const ChannelLoginNotifyInfo& info);

    bool isLogin() const { return m_isLogin; }
    void setIsLogin(bool value) { m_isLogin = value; }
    bool isOnLogin() const { return false; }
    const JsonValue& channelCfgDic() const { return m_channelCfgDic; }
    void setChannelCfgDic(const JsonValue& value);
    const std::string& orderId() const { return m_orderId; }
    void setOrderId(std::string value) { m_orderId = std::move(value); }
    // Stays empty: nothing fills it.
    const JsonValue& userExtInfo() const { return m_userExtInfo; }
    const ChannelProductInfo& productInfo() const { return m_productInfo; }
    void setProductInfo(ChannelProductInfo value) { m_productInfo = std::move(value); }
    const ChannelRoleInfo& roleInfo() const { return m_roleInfo; }
    void setRoleInfo(ChannelRoleInfo value) { m_roleInfo = std::move(value); }
    const std::string& userId() const { return m_userId; }
    void setUserId(std::string value) { m_userId = std::move(value); }
    const std::string& userNick() const { return m_userNick; }
    void setUserNick(std::string value) { m_userNick = std::move(value); }
    const std::string& sessionId() const { return m_sessionId; }
    const JsonValue& userDict() const { return m_userDict; }
    const JsonValue& payDict() const { return m_payDict; }
    // Empties the dictionary and copies the entries of `entries` (an object) in.
    void updateUserDict(const JsonValue& entries) { replaceEntries(m_userDict, entries); }
    void updatePayDict(const JsonValue& entries) { replaceEntries(m_payDict, entries); }

private:
    static void replaceEntries(JsonDocument& dictionary, const JsonValue& entries);

    NotificationCenter& m_center;
    bool m_isLogin { false };
    JsonDocument m_channelCfgDic { rapidjson::kObjectType };
    std::string m_orderId;
    JsonDocument m_userExtInfo { rapidjson::kObjectType };
    ChannelProductInfo m_productInfo;
    ChannelRoleInfo m_roleInfo;
    std::string m_userId;
    std::string m_userNick;
    std::string m_sessionId;
    JsonDocument m_userDict { rapidjson::kObjectType };
    JsonDocument m_payDict { rapidjson::kObjectType };
};

} // namespace vorel

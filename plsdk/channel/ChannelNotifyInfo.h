// The records the channel plug-in builds its notifications from: start-up,
// login or logout, and a payment's result. Each names its notification and
// makes its user info ("error" is always an integer).
#pragma once

#include "rt2/base/Json.h"

#include <cstdint>
#include <string>

namespace vorel {

struct ChannelInitNotifyInfo {
    int64_t state { 1 };
    std::string message { "init message" };

    static ChannelInitNotifyInfo info() { return {}; }
    static ChannelInitNotifyInfo successInfo() { return {}; }

    // Always ChannelInitDidFinishNotification.
    const char* getNotifyName() const;
    // State 1: {"error": 0, "msg": "channel init success"}; else error -1.
    JsonDocument getNotifyDic() const;
};

struct ChannelLoginNotifyInfo {
    static constexpr int64_t loginState = 1;
    static constexpr int64_t logoutState = 2;

    int64_t state { loginState };
    std::string uid;
    std::string userNick;
    std::string sessionId;
    std::string message;

    static ChannelLoginNotifyInfo info() { return {}; }
    static ChannelLoginNotifyInfo zhuxiaoInfo()
    {
        ChannelLoginNotifyInfo record;
        record.state = logoutState;
        return record;
    }

    // ChannelLoginNotification for a login, ChannelLogoutNotification otherwise.
    const char* getNotifyName() const;
    // A login: {"error": 0, "msg": "login success"} with "userId" and
    // "sessionId" when not empty; otherwise {"error": 0, "msg": "logout"}.
    JsonDocument getNotifyDic() const;
};

struct ChannelRechargeNotifyInfo {
    static constexpr int64_t successState = 1;
    static constexpr int64_t cancelState = 2;
    static constexpr int64_t failureState = 3;

    int64_t state { successState };
    std::string message { "recharge message" };
    std::string aggregatorOrderID;
    std::string cpOrderID;
    std::string channelSDKOrderID;

    static ChannelRechargeNotifyInfo info() { return {}; }

    // Always ChannelRechargeResultNotification.
    const char* getNotifyName() const;
    // {"msg", "orderId", "cpOrderId", "sdkOrderId", "error": 0 for success,
    // -32 for cancel, -31 otherwise}.
    JsonDocument getNotifyDic() const;
};

} // namespace vorel

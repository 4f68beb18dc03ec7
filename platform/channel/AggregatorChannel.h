// AggregatorChannel: the plug-in through which the channel-aggregation library
// drives one channel's SDK. The library calls these entry points on the main
// thread and learns every result only from the channel's notifications
// (ChannelNotifications.h), posted on the centre handed to the channel.
#pragma once

#include "platform/channel/ChannelRecords.h"
#include "rt2/base/Json.h"

#include <cstdint>
#include <string>

namespace vorel {

class AggregatorChannel {
public:
    virtual ~AggregatorChannel() = default;

    // Start-up with the channel's configuration (the application's launch
    // options); ends in ChannelInitDidFinishNotification.
    virtual void initWithDictionary(const JsonValue& configuration) = 0;
    // Opens the channel's login; ends in ChannelLoginNotification (or nothing
    // while a login is already open).
    virtual void login() = 0;
    // Ends in ChannelLogoutNotification.
    virtual void logout() = 0;
    // The signed-in account; empty when logged out.
    virtual std::string userId() const = 0;
    virtual std::string userNick() const = 0;
    virtual std::string sessionId() const = 0;
    virtual void updateRoleInfoWithIsCreate(const ChannelRoleInfo& role, bool isCreate) = 0;
    // Ends in ChannelRechargeResultNotification with `orderId` as "orderId".
    virtual void buyOrderIdProductInfoRoleInfo(
        const std::string& orderId, const ChannelProductInfo& product, const ChannelRoleInfo& role)
        = 0;
    // The channel type as decimal text.
    virtual std::string channelCode() const = 0;
    // A URL handed back to the application by `sourceApplication` (empty
    // when the system did not say). 0 unless the channel reports otherwise.
    virtual int32_t openURLSourceApplicationApplicationAnnotation(
        const std::string& url, const std::string& sourceApplication, const JsonValue& annotation)
        = 0;
    virtual int32_t openURLApplication(const std::string& url) = 0;
    // `options` may name the source application under
    // "UIApplicationOpenURLOptionsSourceApplicationKey".
    virtual int32_t openURLApplicationOptions(const std::string& url, const JsonValue& options) = 0;
    // The interface orientations the channel's screens support (a mask of
    // 1 << UIInterfaceOrientation).
    virtual uint32_t applicationSupportedInterfaceOrientationsForWindow() const = 0;
};

} // namespace vorel

// ChannelAggregator: the channel-aggregation library the host talks to. It
// starts with the host's product key and product code, drives one channel
// plug-in (AggregatorChannel) and turns the plug-in's notifications into its
// own (AggregatorNotifications.h), posted on the same centre. Logins are
// verified by turning the channel's session into the user token that the host
// hands the game; this build has no verification service, so the token is the
// channel's session id.
//
// Application-delegate and URL callbacks are forwarded here by the host; URLs
// go on to the channel, the other callbacks are noted (applicationEvents()) and
// returning to the foreground ends the library's pause screen
// (AggregatorPauseOverNotification).
//
// REQUIRES: main thread only; `center` outlives the aggregator.
#pragma once

#include "platform/channel/AggregatorChannel.h"
#include "platform/channel/AggregatorRecords.h"

#include <memory>
#include <string>
#include <vector>

namespace vorel {

class NotificationCenter;
class UIApplication;

class ChannelAggregator {
public:
    ChannelAggregator(NotificationCenter& center, std::unique_ptr<AggregatorChannel> channel);
    ~ChannelAggregator();
    ChannelAggregator(const ChannelAggregator&) = delete;
    ChannelAggregator& operator=(const ChannelAggregator&) = delete;

    // Starts the channel with the launch options as its configuration (an
    // object, else empty); ends in AggregatorInitNotification. A product key
    // that is not 8 decimal digits or a product code that is not 32 is refused
    // with a logged error and the notification's error -1.
    void initWithConfigApplicationDidFinishLaunchingWithOptions(
        const AggregatorInitConfigure& configure, UIApplication* application, const JsonValue& launchOptions);
    // Ends in AggregatorLoginNotification; before a successful init, at once
    // with error -3.
    void login();
    // Ends in AggregatorLogoutNotification.
    void logout();
    // Hands the order to the channel: 0, or -3 before a successful init. The
    // result comes as AggregatorRechargeNotification.
    int32_t payOrderInfoRoleInfo(const AggregatorPayOrderInfo& order, const AggregatorRoleInfo& role);
    // Reports a role as created (true) or updated (false).
    void updateRoleInfoIsCreate(const AggregatorRoleInfo& role, bool isCreate);

    // The channel type; 0 when the channel's code is not a number.
    int32_t channelType() const;
    std::string userId() const { return m_userId; }
    std::string userNickname() const { return m_userNickname; }
    bool isInitialised() const { return m_initialised; }

    void applicationWillResignActive(UIApplication* application);
    void applicationDidEnterBackground(UIApplication* application);
    void applicationWillEnterForeground(UIApplication* application);
    void applicationDidBecomeActive(UIApplication* application);
    void applicationWillTerminate(UIApplication* application);
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        UIApplication* application, const std::string& deviceToken);
    void applicationDidFailToRegisterForRemoteNotificationsWithError(
        UIApplication* application, const std::string& error);
    void applicationDidReceiveRemoteNotification(UIApplication* application, const JsonValue& userInfo);
    bool openURLApplication(const std::string& url, UIApplication* application);
    bool openURLSourceApplicationApplicationAnnotation(const std::string& url, const std::string& sourceApplication,
        UIApplication* application, const JsonValue& annotation);
    bool openURLApplicationOptions(const std::string& url, UIApplication* application, const JsonValue& options);
    // The orientations the channel's screens support (a mask of 1 << UIInterfaceOrientation).
    uint32_t applicationSupportedInterfaceOrientationsForWindow(UIApplication* application) const;

    // The delegate callbacks received, by name, oldest first.
    const std::vector<std::string>& applicationEvents() const { return m_applicationEvents; }

private:
    void channelInitDidFinish(const JsonValue& userInfo);
    void channelLogin(const JsonValue& userInfo);
    void channelLogout(const JsonValue& userInfo);
    void channelRechargeResult(const JsonValue& userInfo);

    NotificationCenter& m_center;
    std::unique_ptr<AggregatorChannel> m_channel;
    bool m_initialising { false };
    bool m_initialised { false };
    std::string m_productKey;
    std::string m_userId;
    std::string m_userNickname;
    uint64_t m_lastOrderNumber { 0 };
    std::vector<std::string> m_applicationEvents;
};

} // namespace vorel

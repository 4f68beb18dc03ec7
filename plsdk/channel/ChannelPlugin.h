// ChannelPlugin: the channel plug-in through which the channel-aggregation
// library drives the platform SDK. It forwards each request to the platform
// facade (PLmsSDK) and turns the facade's callbacks into the login state
// (ChannelPluginState, ChannelPluginHelper) and into the four channel
// notifications, posted on the centre it is given. One plug-in lives at a
// time; defaultChannel() finds it.
// REQUIRES: the SDK's run-loop thread (the main thread), with the SDK started
// before any entry point is called; the centre outlives the plug-in.
#pragma once

#include "platform/channel/AggregatorChannel.h"
#include "platform/crypto/Des.h"
#include "plsdk/channel/ChannelPluginHelper.h"
#include "plsdk/channel/ChannelPluginState.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorel {

class NotificationCenter;

class ChannelPlugin final : public AggregatorChannel {
public:
    static constexpr const char* configFileName = "channelConfig.cfg";
    // The channel type when the configuration file gives nothing.
    static constexpr const char* unknownChannelType = "977";

    explicit ChannelPlugin(NotificationCenter& center);
    ~ChannelPlugin() override;
    ChannelPlugin(const ChannelPlugin&) = delete;
    ChannelPlugin& operator=(const ChannelPlugin&) = delete;

    // The live plug-in; null while there is none.
    static ChannelPlugin* defaultChannel();

    ChannelPluginState& state() { return m_state; }
    ChannelPluginHelper& helper() { return m_helper; }
    const std::vector<std::string>& unsupportedFunctionList() const { return m_unsupportedFunctionList; }

    // Keeps the configuration, starts the SDK and posts the init success.
    void initWithDictionary(const JsonValue& configuration) override;
    // Opens the login window unless it is open already.
    void login() override;
    // Logs the platform out and posts ChannelLogoutNotification.
    void logout() override;
    // Calls `callback` at once with whether a login is in force; returns 0.
    int32_t isLogined(const std::function<void(bool)>& callback) const;
    std::string userId() const override { return m_state.userId(); }
    std::string userNick() const override { return m_state.userNick(); }
    std::string sessionId() const override { return m_state.sessionId(); }
    // Replace the value when `value` is a non-empty text; otherwise nothing.
    void updateUserId(const JsonValue& value);
    void updateUserNick(const JsonValue& value);
    void updateUserDict(const JsonValue& entries) { m_state.updateUserDict(entries); }
    void updatePayDict(const JsonValue& entries) { m_state.updatePayDict(entries); }
    // {"realName": bool, "age": 10, 20 or -1, "realResumeGame": true, "other": ""}.
    JsonDocument realNameInfo() const;
    int32_t loginCheckLevel() const { return 1; }
    void updateRoleInfoWith(const ChannelRoleInfo& role) { updateRoleInfoWithIsCreate(role, false); }
    void updateRoleInfoWithIsCreate(const ChannelRoleInfo& role, bool isCreate) override;
    int32_t openURLSourceApplicationApplicationAnnotation(
        const std::string& url, const std::string& sourceApplication, const JsonValue& annotation) override;
    int32_t openURLApplication(const std::string& url) override;
    int32_t openURLApplicationOptions(const std::string& url, const JsonValue& options) override;
    uint32_t applicationSupportedInterfaceOrientationsForWindow() const override;
    // Opens the pay centre; ends in ChannelRechargeResultNotification.
    void buyOrderIdProductInfoRoleInfo(
        const std::string& orderId, const ChannelProductInfo& product, const ChannelRoleInfo& role) override;
    std::string channelCode() const override;
    std::string channelName() const;
    std::string channelVersion() const { return "2.71"; }
    std::string frameworkVersion() const { return "v1"; }
    std::string appId() const { return {}; }
    std::string appKey() const { return {}; }
    std::string appName() const { return {}; }

    // DES-ECB-PKCS#7 with at most the first 8 bytes of `key` (zero-filled);
    // nullopt when the bytes do not decrypt.
    static std::optional<std::string> DES128DecryptDataWithKey(std::string_view data, std::string_view key);
    // The configuration file of the main bundle: a property-list dictionary,
    // or a keyed archive of one enciphered with the SDK's DES key; empty when
    // it is missing or reads as neither.
    JsonDocument findConfigDict() const;

private:
    // Posts the result of the order with these ids.
    void postRecharge(int64_t state, const std::string& orderId, const std::string& cpOrderId);

    NotificationCenter& m_center;
    ChannelPluginState m_state;
    ChannelPluginHelper m_helper;
    std::vector<std::string> m_unsupportedFunctionList;
    // Callbacks of the SDK check it, as they may outlive the plug-in.
    WeakPtrFactory<ChannelPlugin> m_weakFactory { *this };
};

} // namespace vorel

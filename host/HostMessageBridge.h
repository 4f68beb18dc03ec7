// HostMessageBridge: the host's handlers of the game's messages. It registers
// them with the runtime (setExternalInterfaces) and turns SDK initialisation,
// login requests, payments and role reports into calls on the
// channel-aggregation library; answers go back to the game through the
// embedding API.
// REQUIRES: main thread only. Everything it is made with outlives it; a
// handler that runs after the bridge is gone does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vorel {

class ChannelAggregator;
class NotificationCenter;
class UIPasteboard;
class VorelNativeIOS;

class HostMessageBridge {
public:
    HostMessageBridge(VorelNativeIOS& native, ChannelAggregator& aggregator, NotificationCenter& center,
        UIPasteboard& pasteboard, std::function<void()> hideLoadingView);

    // Registers "sendToNative", "@onState", "@onError", "@onJSError",
    // "@onCopy", "initializationSDK", "onClickLogin", "onClickPay",
    // "reportInfo", "RTObjCreate", "RTObjMsg" and "RTObjDestroy", in this order.
    void setExternalInterfaces();

    void sendToNative(const std::string& value);
    void initializationSDK(const std::string& value);
    void onClickLogin(const std::string& value);
    void onClickPay(const std::string& value);
    void reportInfo(const std::string& value);
    // Answers a one-shot host object at once with "fail" (HostObjectAnswers.h).
    void hostObjectCreated(const std::string& value);

    // The runtime's last reported state ("starting", "running", ...); empty before the first.
    const std::string& runtimeState() const { return m_runtimeState; }

private:
    // A handler that calls `member` while the bridge lives.
    std::function<void(const std::string&)> handler(void (HostMessageBridge::*member)(const std::string&));
    void payParameterError();
    void recordState(const std::string& value);

    VorelNativeIOS& m_native;
    ChannelAggregator& m_aggregator;
    NotificationCenter& m_center;
    UIPasteboard& m_pasteboard;
    std::function<void()> m_hideLoadingView;
    std::string m_runtimeState;
    std::shared_ptr<HostMessageBridge*> m_self { std::make_shared<HostMessageBridge*>(this) };
};

} // namespace vorel

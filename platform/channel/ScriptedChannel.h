// ScriptedChannel: the channel plug-in of this build. It stands for a channel's
// SDK and answers every request with the outcome its ChannelOutcomes name, the
// way a real SDK does: later, on the given queue, as a channel notification.
// It keeps what it was asked (logins, orders, role reports, URLs) for tests.
// REQUIRES: main thread only; the centre and the queue outlive the channel.
#pragma once

#include "platform/channel/AggregatorChannel.h"
#include "platform/channel/ChannelOutcomes.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <vector>

namespace vorel {

class DispatchQueue;
class NotificationCenter;

class ScriptedChannel final : public AggregatorChannel {
public:
    struct Order {
        std::string orderId;
        ChannelProductInfo product;
        ChannelRoleInfo role;
    };
    struct RoleReport {
        ChannelRoleInfo role;
        bool isCreate { false };
    };

    ScriptedChannel(NotificationCenter& center, DispatchQueue& queue, ChannelOutcomes outcomes);

    // Replaces the outcomes of the requests that come after.
    void setOutcomes(ChannelOutcomes outcomes) { m_outcomes = std::move(outcomes); }

    void initWithDictionary(const JsonValue& configuration) override;
    void login() override;
    void logout() override;
    std::string userId() const override { return m_userId; }
    std::string userNick() const override { return m_userNick; }
    std::string sessionId() const override { return m_sessionId; }
    void updateRoleInfoWithIsCreate(const ChannelRoleInfo& role, bool isCreate) override;
    void buyOrderIdProductInfoRoleInfo(
        const std::string& orderId, const ChannelProductInfo& product, const ChannelRoleInfo& role) override;
    std::string channelCode() const override { return m_outcomes.channelType; }
    int32_t openURLSourceApplicationApplicationAnnotation(
        const std::string& url, const std::string& sourceApplication, const JsonValue& annotation) override;
    int32_t openURLApplication(const std::string& url) override;
    int32_t openURLApplicationOptions(const std::string& url, const JsonValue& options) override;
    // Every orientation but upside down: the stand-in has no screens of its own.
    uint32_t applicationSupportedInterfaceOrientationsForWindow() const override { return allButUpsideDown; }
    static constexpr uint32_t allButUpsideDown = 26;

    int loginRequests() const { return m_loginRequests; }
    const std::vector<Order>& orders() const { return m_orders; }
    const std::vector<RoleReport>& roleReports() const { return m_roleReports; }
    const std::vector<std::string>& openedUrls() const { return m_openedUrls; }

private:
    // Posts `name` with `userInfo` from the queue, unless the channel is gone by then.
    void postLater(const char* name, JsonDocument userInfo, std::function<void()> before = nullptr);

    NotificationCenter& m_center;
    DispatchQueue& m_queue;
    ChannelOutcomes m_outcomes;
    bool m_loginOpen { false };
    std::string m_userId;
    std::string m_userNick;
    std::string m_sessionId;
    int m_loginRequests { 0 };
    std::vector<Order> m_orders;
    std::vector<RoleReport> m_roleReports;
    std::vector<std::string> m_openedUrls;
    WeakPtrFactory<ScriptedChannel> m_weakFactory { *this };
};

} // namespace vorel

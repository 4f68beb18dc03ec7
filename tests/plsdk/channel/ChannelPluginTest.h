// The channel plug-in's fixture: the SDK started against the loopback
// platform API on the manual clock, over a key window with a root screen, the
// host's SDK resource bundle, and the aggregation library driving a
// ChannelPlugin, with every channel notification recorded.
#pragma once

#include "platform/alipay/AlipayClient.h"
#include "platform/channel/ChannelAggregator.h"
#include "platform/channel/ChannelNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIViewController.h"
#include "platform/urlsession/URLCache.h"
#include "plsdk/channel/ChannelPlugin.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "tests/plsdk/core/HelperScreen.h"

#include <string>
#include <vector>

namespace vorel::test {

// Sets up a channel plug-in owned by an aggregator, records what the two post, and takes
// everything down in an order that leaves no callback pointing at a dead object. SetUp starts the
// SDK first, then registers the observers, then creates the plug-in and the aggregator. It does
// not launch the aggregator: a test calls init() when it needs that. The query helpers read the
// loopback server's request list and the recorded notifications.
struct PostedNotification {
    std::string name;
    std::string userInfo;
};

class ChannelPluginTest : public HelperScreenTest {
protected:
    static constexpr const char* gameID = "1089";

    void SetUp() override
    {
        startScreen(375, 667);
        // Has to follow startScreen(), which points the resources at the test's own bundle folder.
        PLSDKResources::setApplicationBundle(VOREL_SDK_APP_BUNDLE);
        window->setRootViewController(root.get());
        ShareVale& values = ShareVale::sharedInstance();
        values.setGameID(gameID);
        values.setAppID("77");
        values.setChanelid("agent-9");
        // Observed before the plug-in exists, so nothing posted from its construction on is
        // missed. The user info is stored as text, so the record does not depend on the
        // notification living on.
        for (const char* name : { ChannelNotification::initDidFinish, ChannelNotification::login,
                 ChannelNotification::logout, ChannelNotification::rechargeResult }) {
            center.addObserver(this, name, nullptr, [this](const Notification& notification) {
                posted.push_back({ std::string(notification.name), toJsonText(notification.userInfo) });
            });
        }
        auto channel = std::make_unique<ChannelPlugin>(center);
        // Taken before the move below, after which the aggregator owns the plug-in.
        plugin = channel.get();
        aggregator = std::make_unique<ChannelAggregator>(center, std::move(channel));
        // The Alipay app answers through the application, which hands the URL on.
        AlipayClient::defaultService().setQueueAndURLPath(PLSdkContext::current().mainQueue(),
            [this](const std::string& url) { aggregator->openURLApplicationOptions(url, nullptr, noOptions); });
    }
    void TearDown() override
    {
        AlipayClient::defaultService().reset();
        // Drops the handler from SetUp, which captures this fixture and would otherwise outlive it
        // in the shared client.
        AlipayClient::defaultService().setQueueAndURLPath(DispatchQueue::main(), nullptr);
        TSQHelperBtn::setUserCentreOpener(nullptr);
        PLLoginVC::dropShown();
        window->setRootViewController(nullptr);
        // Work still queued runs while the aggregator and plug-in exist, so this comes before the
        // reset.
        runLoop.runUntilIdle();
        aggregator.reset();
        // The launch installed a shared cache in this test's data folder.
        platform::URLCache::setSharedURLCache(nullptr);
        center.removeObserver(this);
        // Last, because it destroys the window used above and stops the SDK.
        HelperScreenTest::TearDown();
    }

    void init(const JsonValue& launchOptions)
    {
        aggregator->initWithConfigApplicationDidFinishLaunchingWithOptions(
            { "12345678", "12345678901234567890123456789012" }, nullptr, launchOptions);
    }
    void init() { init(noOptions); }

    size_t requestsTo(std::string_view path) const
    {
        size_t count = 0;
        for (const ApiRequest& request : server.requests())
            count += request.path == path;
        return count;
    }
    // Keeps overwriting the match, so the newest request is returned as a copy, or nothing if the
    // path was not requested.
    std::optional<ApiRequest> lastRequestTo(std::string_view path) const
    {
        std::optional<ApiRequest> found;
        for (const ApiRequest& request : server.requests()) {
            if (request.path == path)
                found = request;
        }
        return found;
    }
    std::vector<PostedNotification> postedNamed(const char* name) const
    {
        std::vector<PostedNotification> found;
        for (const PostedNotification& notification : posted) {
            if (notification.name == name)
                found.push_back(notification);
        }
        return found;
    }

    JsonDocument noOptions { rapidjson::kObjectType };
    // Declared before the aggregator that uses it, so it is destroyed later.
    NotificationCenter center;
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    // Not owned; it dangles once the aggregator is reset.
    ChannelPlugin* plugin { nullptr };
    std::unique_ptr<ChannelAggregator> aggregator;
    std::vector<PostedNotification> posted;
};

} // namespace vorel::test

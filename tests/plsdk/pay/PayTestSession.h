// The session the pay tests run with: the SDK started against the loopback
// platform API, with a signed-in player and the game's identifiers.
#pragma once

#include "platform/alipay/AlipayClient.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/pay/PLPayPlug.h"
#include "tests/plsdk/core/PlatformSdkTest.h"
#include "tests/support/XvfbDisplay.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vorel::test {

class PayTestSession : public PlatformSdkTest {
protected:
    static constexpr const char* userName = "玩家一号";
    static constexpr const char* subUserName = "小号-2";
    static constexpr const char* gameID = "1089";
    static constexpr const char* appID = "77";
    static constexpr const char* channelID = "agent-9";

    void startSession(PlatformSettings settings = {})
    {
        startSdk(std::move(settings));
        ShareVale& share = ShareVale::sharedInstance();
        share.setUserName(userName);
        share.setSubUserName(subUserName);
        share.setGameID(gameID);
        share.setAppID(appID);
        share.setChanelid(channelID);
    }
    // The session, with the SDK bundle the host ships (its layouts and
    // images) on a 375 × 667 screen; stopScreens() undoes the last two.
    void startScreens(PlatformSettings settings = {})
    {
        startSession(std::move(settings));
        PLSDKResources::setApplicationBundle(VOREL_SDK_APP_BUNDLE);
        UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
    }
    void stopScreens()
    {
        UIScreen::mainScreen().reset();
        PLSDKResources::setApplicationBundle({});
    }
    std::string advertisingIdentifier()
    {
        return PLSdkContext::current().advertisingIdentifierManager().advertisingIdentifier();
    }
    // Runs the loop until every request sent so far is answered (but the
    // `held` ones) and what followed has run.
    void settle() { ASSERT_TRUE(runUntilAnswered(runLoop, held)); }
    // Requests whose replies the test holds at the server, which settle() does not wait for.
    size_t held = 0;
    // The requests the platform API received for `path`, oldest first.
    std::vector<ApiRequest> requestsTo(const std::string& path)
    {
        std::vector<ApiRequest> found;
        for (const ApiRequest& request : server.requests()) {
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }
};

// The session with a key window whose root screen presents the screen under
// test, and the Alipay stand-in answering through PLPayPlug on the SDK's
// main queue.
class PayScreenTest : public PayTestSession {
protected:
    void SetUp() override
    {
        startScreens();
        window.setRootViewController(host.get());
        window.makeKeyAndVisible();
        AlipayClient::defaultService().setQueueAndURLPath(
            PLSdkContext::current().mainQueue(), [](const std::string& url) {
                AlipayClient::defaultService().processOrderWithPaymentResultStandbyCallback(
                    url, [](const JsonValue& result) { PLPayPlug::sharedInstance().setAlipayResultDic(result); });
            });
    }
    void TearDown() override
    {
        host->dismissViewController(false);
        window.setRootViewController(nullptr);
        runLoop.runUntilIdle();
        AlipayClient::defaultService().reset();
        AlipayClient::defaultService().setQueueAndURLPath(DispatchQueue::main(), nullptr);
        stopScreens();
    }

    UIWindow window { CGRect { 0, 0, 375, 667 } };
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
};

} // namespace vorel::test

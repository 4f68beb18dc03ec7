// The message centre in the real host, headless, scripted with PlayerScript:
// on the host's main run loop the SDK's list screen is pushed on a navigation
// controller in an SDK window over the game, loads its first page from the loopback platform
// API, and a tap sent down the host's touch path on an unread message opens
// its web page and, once the server agrees, clears that message's dot; back
// from the page, the screenshot shows the list with the dot gone from that
// row only.
#include "host/HostApplication.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WallClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLUserMsgCell.h"
#include "plsdk/ucenter/PLUserMsgVC.h"
#include "tests/host/PlayerScript.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

TEST(UcenterHost, AMessageOpenedInTheHostLosesItsDot)
{
    TempDir dir;
    HostOptions options = sdkHostOptions(dir, "ucenterhost", true);

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson("Mynews/listnews", R"({"a":1,"c":[
        {"id":51,"status":"0","title":"新服开启","content":"今晚八点","addtime":"12-01","url":"http://127.0.0.1:9/m51"},
        {"id":52,"status":"0","title":"维护公告","content":"明早","addtime":"12-02","url":"http://127.0.0.1:9/m52"}],
        "nowpage":1,"allnum":1})");
    server.replyJson("Mynews/news", R"({"a":1})");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<UIWindow> sdkWindow;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<PLUserMsgVC> messages;
    std::vector<std::string> opened;
    int refreshes = 0;
    CGPoint readDot { -1, -1 }, unreadDot { -1, -1 }, rowText { -1, -1 };

    PLUserMsgCell* first = nullptr;
    PlayerScript script;
    script.waitFor("the game", [&] { return capture.text().find("ucenterhost: drawing") != std::string::npos; })
        .then([&] {
            startSdkInHost(*wallClock, dir, server.baseURL());
            ShareVale::sharedInstance().setUserName("player8");
            ShareVale::sharedInstance().setChanelid("c3");
            navigation = std::make_shared<UINavigationController>();
            sdkWindow = sdkWindowShowing(*navigation);
            messages = std::make_shared<PLUserMsgVC>();
            messages->setRefreshBlock([&] { ++refreshes; });
            navigation->pushViewController(messages, false);
        })
        .waitFor("the messages", [&] { return messages->messages().size() >= 2; })
        .then([&] {
            sdkWindow->layoutIfNeeded();
            first = dynamic_cast<PLUserMsgCell*>(messages->tableView().cellForRowAtIndexPath({ 0, 0 }));
            auto* second = dynamic_cast<PLUserMsgCell*>(messages->tableView().cellForRowAtIndexPath({ 0, 1 }));
            if (!first || !second)
                return;
            readDot = centreInWindow(*first->pointView());
            unreadDot = centreInWindow(*second->pointView());
            rowText = centreInWindow(*first->showL());
            rowText.x += 100;
        })
        .tapView("the first message", [&] { return first; })
        .waitFor("the message marked read", [&] { return refreshes > 0; })
        .then([&] {
            // The message's page is on top; its back button returns to the list.
            if (auto* page = dynamic_cast<PLSuWebVC*>(navigation->topViewController())) {
                opened.push_back(page->url());
                page->goBack();
            }
        })
        .pause(15);
    const auto outputPath = dir.path() / "messages.txt";
    FILE* output = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(output);
    const int exitCode = script.run(application, output);
    std::fclose(output);
    messages.reset();
    navigation.reset();
    sdkWindow.reset();
    PLSdkContext::stop();
    PLSDKResources::setApplicationBundle({});

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    EXPECT_TRUE(script.finished()) << script.failure() << "\n" << capture.text();
    EXPECT_EQ(1, refreshes);
    EXPECT_EQ((std::vector<std::string> { "http://127.0.0.1:9/m51" }), opened);
    const auto requests = server.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("Mynews/listnews", requests[0].path);
    EXPECT_EQ("Mynews/news", requests[1].path);
    EXPECT_EQ("51", requests[1].field("id"));
    EXPECT_EQ(std::string::npos, capture.text().find("新服开启")) << "reply texts stay out of the log";

    auto shot = readPng(options.screenshotPath);
    ASSERT_TRUE(shot);
    // The list over the game: white rows, the dot of the read message gone
    // (white there), the other's still red.
    const Rgb row = pixel(*shot, rowText);
    EXPECT_TRUE(row.r > 230 && row.g > 230 && row.b > 230) << row.r << ", " << row.g << ", " << row.b;
    const Rgb read = pixel(*shot, readDot);
    EXPECT_TRUE(read.r > 230 && read.g > 230 && read.b > 230) << read.r << ", " << read.g << ", " << read.b;
    const Rgb unread = pixel(*shot, unreadDot);
    EXPECT_TRUE(unread.r > 200 && unread.g < 120 && unread.b < 120) << unread.r << ", " << unread.g << ", " << unread.b;
}

} // namespace
} // namespace vorel::test

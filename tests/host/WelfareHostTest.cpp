// The welfare tab in the real host, headless, scripted with PlayerScript: on
// the host's main run loop the SDK's welfare tab, in its navigation container
// in an SDK window over the game, loads the welfare page from the loopback platform API; a tap
// sent down the host's touch path on "礼包" loads the gift page once, and
// the screenshot shows the gift type row over the page with "礼包" selected
// in purple beside a white "福利".
//
// On a tall upright phone, a welfare text of five lines shows its first three
// folded, counted in the screenshot as bands of text, and all five once
// "展开全部" is tapped.
#include "host/HostApplication.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WallClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLGiftVC.h"
#include "plsdk/ucenter/PLSuWelfareVC.h"
#include "plsdk/ucenter/PLWelfareVC.h"
#include "tests/host/PlayerScript.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

TEST(WelfareHost, TheGiftPageLoadsOnceWhenItsButtonIsTapped)
{
    TempDir dir;
    HostOptions options = sdkHostOptions(dir, "welfarehost", true);

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson("Sdkdetail/fuli", R"({"a":1,"c":{"fanli":"满100返10%","box_content":"每日登录有礼","vipList":[
        {"item1":"VIP1","item2":"100"},{"item1":"VIP2","item2":"500"},{"item1":"VIP3","item2":"1000"}]}})");
    server.replyJson("Sdkdetail/card", R"([{"id":1,"name":"新手礼包","status":0,"end_time":"2026-12-31"},
        {"id":2,"name":"VIP礼包","status":1,"code":"V-1"}])");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<UIWindow> sdkWindow;
    std::shared_ptr<PLNavigationController> navigation;
    std::shared_ptr<PLSuWelfareVC> welfare;
    PLWelfareVC* welfarePage = nullptr;
    PLGiftVC* giftPage = nullptr;
    CGPoint giftButton { -1, -1 }, welfareButton { -1, -1 };

    PlayerScript script;
    script.waitFor("the game", [&] { return capture.text().find("welfarehost: drawing") != std::string::npos; })
        .then([&] {
            startSdkInHost(*wallClock, dir, server.baseURL());
            ShareVale::sharedInstance().setUserName("player8");
            ShareVale::sharedInstance().setGameID("g42");
            welfare = std::make_shared<PLSuWelfareVC>();
            navigation = std::make_shared<PLNavigationController>(welfare);
            sdkWindow = sdkWindowShowing(*navigation);
            welfarePage = dynamic_cast<PLWelfareVC*>(welfare->childViewControllers().at(0).get());
            giftPage = dynamic_cast<PLGiftVC*>(welfare->childViewControllers().at(2).get());
        })
        .waitFor("the welfare page", [&] { return welfarePage->dataSource().size() >= 4; })
        .then([&] {
            sdkWindow->layoutIfNeeded();
            giftButton = centreInWindow(*welfare->buttonOfPage(2));
            welfareButton = centreInWindow(*welfare->buttonOfPage(0));
        })
        .tapView("礼包", [&] { return welfare->buttonOfPage(2); })
        .waitFor(
            "the gift page", [&] { return giftPage->dataSource().IsArray() && giftPage->dataSource().Size() >= 2; })
        .pause(15);
    const auto outputPath = dir.path() / "welfare.txt";
    FILE* output = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(output);
    const int exitCode = script.run(application, output);
    std::fclose(output);
    const bool giftLoaded = giftPage && giftPage->isViewLoaded();
    const std::string selected = welfare && welfare->nowBtn() ? welfare->nowBtn()->title() : "";
    welfare.reset();
    navigation.reset();
    sdkWindow.reset();
    PLSdkContext::stop();
    PLSDKResources::setApplicationBundle({});

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    EXPECT_TRUE(script.finished()) << script.failure() << "\n" << capture.text();
    EXPECT_TRUE(giftLoaded);
    EXPECT_EQ("礼包", selected);
    const auto requests = server.requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("Sdkdetail/fuli", requests[0].path);
    EXPECT_EQ("Sdkdetail/card", requests[1].path);
    EXPECT_EQ("0", requests[1].field("lx"));

    auto shot = readPng(options.screenshotPath);
    ASSERT_TRUE(shot);
    const Rgb gift = pixel(*shot, { giftButton.x, giftButton.y + 12 });
    EXPECT_TRUE(gift.r < 130 && gift.g < 90 && gift.b > 200) << gift.r << ", " << gift.g << ", " << gift.b;
    const Rgb plain = pixel(*shot, { welfareButton.x, welfareButton.y + 12 });
    EXPECT_TRUE(plain.r > 230 && plain.g > 230 && plain.b > 230) << plain.r << ", " << plain.g << ", " << plain.b;
}

TEST(WelfareHost, TheFoldedWelfareTextShowsThreeLines)
{
    TempDir dir;
    HostOptions options = sdkHostOptions(dir, "fulihost", false);
    // A tall phone held upright: the whole welfare text and its button on screen.
    options.screenWidth = 375;
    options.screenHeight = 812;

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson("Sdkdetail/fuli", R"({"a":1,"c":{"fanli":"满100返10%","vipList":[
        {"item1":"VIP1","item2":"100"},{"item1":"VIP2","item2":"500"}],"box_content":
        "一、每日登录领取元宝礼包\n二、连续七天登录送坐骑\n三、累计充值送限定称号\n四、周末双倍经验\n五、邀请好友得钻石"}})");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    SdkNavigationInHost sdk;
    PLWelfareVC* welfarePage = nullptr;
    CGRect folded, unfolded;
    Screenshot foldedShot, unfoldedShot;
    const auto textRect = [&] { return welfarePage->fuliL()->convertRectToWindow(welfarePage->fuliL()->bounds()); };

    PlayerScript script;
    script.waitFor("the game", [&] { return capture.text().find("fulihost: drawing") != std::string::npos; })
        .then([&] {
            PLSuWelfareVC* welfare = nullptr;
            sdk.open(*wallClock, dir, server.baseURL(), [&] {
                ShareVale::sharedInstance().setGameID("g42");
                auto tab = std::make_shared<PLSuWelfareVC>();
                welfare = tab.get();
                return std::make_shared<PLNavigationController>(tab);
            });
            welfarePage = dynamic_cast<PLWelfareVC*>(welfare->childViewControllers().at(0).get());
        })
        .waitFor("the welfare text", [&] { return !welfarePage->fuliL()->text().empty(); })
        .then([&] {
            sdk.window().layoutIfNeeded();
            folded = textRect();
        })
        .screenshot(foldedShot)
        .tap("PLWelfareVC.fuliBtn")
        .waitFor("the text unfolded", [&] { return welfarePage->fuliBtn()->isSelected(); })
        .then([&] {
            sdk.window().layoutIfNeeded();
            unfolded = textRect();
        })
        .screenshot(unfoldedShot);
    const auto outputPath = dir.path() / "fuli.txt";
    FILE* output = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(output);
    const int exitCode = script.run(application, output);
    std::fclose(output);
    sdk.close();

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    ASSERT_TRUE(script.finished()) << script.failure() << "\n" << capture.text();
    ASSERT_GT(foldedShot.width, 0);
    EXPECT_EQ(3, inkLines(foldedShot, folded)) << "folded: the first three lines";
    EXPECT_EQ(5, inkLines(unfoldedShot, unfolded)) << "unfolded: every line";
}

} // namespace
} // namespace vorel::test

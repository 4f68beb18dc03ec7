// The user centre's home page in the real host, headless, scripted with
// PlayerScript: on the host's main run loop the page is pushed on a navigation controller in an SDK window
// over the game and fills its card from the loopback platform API; a tap
// sent down the host's touch path on the bookings shortcut opens the booking
// list, and back on the page the home data load again; scrolled down to the
// phone row, a tap there opens the bind dialog on the dimming cover, which
// the screenshot shows darkening the page's purple header around the dialog.
#include "host/HostApplication.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WallClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLSuBangView.h"
#include "plsdk/ucenter/PLSuOrderVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "tests/host/PlayerScript.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

TEST(UserHomeHost, TheHomePageReloadsOnReturnAndDimsUnderItsDialog)
{
    TempDir dir;
    HostOptions options = sdkHostOptions(dir, "homehost", true);

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson(PLSuUserVC::homePath, R"({"a":1,"c":{"uinfo":{"nicename":"逍遥","user_login":"player8",
        "money":"120","djq":"5","starcoin":"30","ismobile":0,"id_card":0,"weidu":0},"coupon":{"money":"8","count":1}}})");
    server.replyJson("Sdkhome/bookinglist", R"({"a":1,"c":{"lists":[],"now_page":1,"total_page":1}})");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<UIWindow> sdkWindow;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<PLSuUserVC> home;
    bool bookingsOpened = false;
    // In the header, away from the dialog.
    const CGPoint dimmed { 10, 10 };
    auto homeRequests = [&] {
        size_t count = 0;
        for (const ApiRequest& request : server.requests())
            count += request.path == PLSuUserVC::homePath;
        return count;
    };
    PlayerScript script;
    script.waitFor("the game", [&] { return capture.text().find("homehost: drawing") != std::string::npos; })
        .then([&] {
            startSdkInHost(*wallClock, dir, server.baseURL());
            ShareVale::sharedInstance().setUserName("player8");
            ShareVale::sharedInstance().setChanelid("c3");
            navigation = std::make_shared<UINavigationController>();
            sdkWindow = sdkWindowShowing(*navigation);
            home = std::make_shared<PLSuUserVC>();
            navigation->pushViewController(home, false);
        })
        .waitFor("the home data", [&] { return home->nickL() && !home->nickL()->text().empty(); })
        .tapView("the bookings shortcut",
            [&] { return home->btnsView() ? home->btnsView()->viewWithTag(PLSuUserVC::bookingsTag) : nullptr; })
        .waitFor("the bookings", [&] { return dynamic_cast<PLSuOrderVC*>(navigation->topViewController()) != nullptr; })
        .pause(10)
        .then([&] {
            bookingsOpened = true;
            navigation->popViewController(false);
        })
        .waitFor("the home data again", [&] { return homeRequests() >= 2; })
        .then([&] {
            // The cards scroll: the phone row's card to the top of the short
            // headless screen first, as a player would.
            sdkWindow->layoutIfNeeded();
            if (home->infoView())
                home->scrollView()->setContentOffset({ 0, home->infoView()->frame().y - 20 });
        })
        .tap("PLSuUserVC.showBangView")
        .pause(15);
    const auto outputPath = dir.path() / "home.txt";
    FILE* output = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(output);
    const int exitCode = script.run(application, output);
    std::fclose(output);
    const bool dialogShown = home && home->bangView() && home->bangView()->superview() != nullptr;
    const std::string nick = home && home->nickL() ? home->nickL()->text() : std::string();
    home.reset();
    navigation.reset();
    sdkWindow.reset();
    PLSdkContext::stop();
    PLSDKResources::setApplicationBundle({});

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    EXPECT_TRUE(script.finished()) << script.failure() << "\n" << capture.text();
    EXPECT_EQ("逍遥", nick);
    EXPECT_TRUE(bookingsOpened);
    EXPECT_EQ(2u, homeRequests()) << "one on opening, one on the return";
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(std::string::npos, capture.text().find("逍遥")) << "reply texts stay out of the log";

    auto shot = readPng(options.screenshotPath);
    ASSERT_TRUE(shot);
    // The header's purple (#6036E7) under the cover's 20 % black.
    const Rgb corner = pixel(*shot, dimmed);
    EXPECT_NEAR(int(0x60 * 0.8), corner.r, 12) << corner.r << ", " << corner.g << ", " << corner.b;
    EXPECT_NEAR(int(0x36 * 0.8), corner.g, 12);
    EXPECT_NEAR(int(0xE7 * 0.8), corner.b, 12);
}

} // namespace
} // namespace vorel::test

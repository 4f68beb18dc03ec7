// The message centre in the real host, headless, scripted with PlayerScript:
// on the host's main run loop the SDK's list screen is pushed on a navigation
// controller in an SDK window over the game, loads its first page from the loopback platform
// API, and a tap sent down the host's touch path on an unread message opens
// its web page and, once the server agrees, clears that message's dot; back
// from the page, the screenshot shows the list with the dot gone from that
// row only.
//
// The voucher bills, reached from the home page by a tap: the filter's
// options open over the bill rows, where the screenshot shows each option's
// title centred in it; a tap on the second sends filter 2 and a tap beside
// the open options closes them and sends nothing.
#include "host/HostApplication.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WallClock.h"
#include "platform/uikit/NSStringDrawing.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLSuBillVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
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

TEST(UcenterHost, TheVoucherFilterOpensOverTheRowsAndItsSecondOptionSendsTwo)
{
    TempDir dir;
    HostOptions options = sdkHostOptions(dir, "billhost", false);
    options.screenWidth = 960;
    options.screenHeight = 540;

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson(PLSuUserVC::homePath, R"({"a":1,"c":{"uinfo":{"nicename":"逍遥","user_login":"player8",
        "money":"120","djq":"5","starcoin":"30","ismobile":0,"id_card":0,"weidu":0},"coupon":{"money":"8","count":1}}})");
    std::string rows;
    for (int row = 1; row <= 8; ++row)
        rows += std::string(row > 1 ? "," : "") + R"({"time":"2026-12-0)" + std::to_string(row)
            + R"( 10:00:00","remark":"后台代充到账","money":"5"})";
    server.replyJson(
        "Sdkhome/getdjqlog", R"({"a":1,"b":"","c":{"lists":[)" + rows + R"(],"now_page":1,"total_page":1}})");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    SdkNavigationInHost sdk;
    std::shared_ptr<PLSuUserVC> home;
    PLSuBillVC* bills = nullptr;
    std::vector<CGRect> optionRects;
    std::vector<std::string> optionTitles;
    Screenshot open;
    std::string chosenTitle;
    bool closedByChoice = false;
    size_t requestsBeforeOutside = 0;
    bool closedByOutside = false;
    const auto billRequests = [&] {
        std::vector<ApiRequest> sent;
        for (const ApiRequest& request : server.requests()) {
            if (request.path == "Sdkhome/getdjqlog")
                sent.push_back(request);
        }
        return sent;
    };

    PlayerScript script;
    script.waitFor("the game", [&] { return capture.text().find("billhost: drawing") != std::string::npos; })
        .then([&] {
            sdk.open(*wallClock, dir, server.baseURL(), [] {
                ShareVale::sharedInstance().setAppID("a7");
                return std::make_shared<UINavigationController>();
            });
            home = std::make_shared<PLSuUserVC>();
            sdk.navigation().pushViewController(home, false);
        })
        .waitFor("the home data", [&] { return home->nickL() && !home->nickL()->text().empty(); })
        .tap("PLSuUserVC.djqBtn")
        .waitFor("the bill rows",
            [&] {
                bills = dynamic_cast<PLSuBillVC*>(sdk.navigation().topViewController());
                return bills && bills->dataSource().size() >= 8;
            })
        .tap("dropMenu.title")
        .waitFor("the options", [&] { return bills->menu().isOpen(); })
        .then([&] {
            sdk.window().layoutIfNeeded();
            for (const auto& option : bills->menu().optionButtons()) {
                optionRects.push_back(option->convertRectToWindow(option->bounds()));
                optionTitles.push_back(option->title());
            }
        })
        .screenshot(open)
        .tap("金币兑换")
        .waitForRequest(server, "Sdkhome/getdjqlog", 2)
        .then([&] {
            closedByChoice = !bills->menu().isOpen();
            chosenTitle = bills->menu().title();
        })
        .tap("dropMenu.title")
        .waitFor("the options again", [&] { return bills->menu().isOpen(); })
        .then([&] { requestsBeforeOutside = billRequests().size(); })
        // On the last bill row, away from the options and the bar.
        .tapPoint("beside the options",
            [&] {
                const CGRect table = bills->tableView().convertRectToWindow(bills->tableView().bounds());
                return CGPoint { table.x + table.width - 40, table.y + 200 };
            })
        .waitFor("the options closed", [&] { return !bills->menu().isOpen(); })
        .pause(10)
        .then([&] { closedByOutside = true; });
    const auto outputPath = dir.path() / "bills.txt";
    FILE* output = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(output);
    const int exitCode = script.run(application, output);
    std::fclose(output);
    const std::string finalTitle = bills ? bills->menu().title() : std::string();
    home.reset();
    sdk.close();

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    // Every option stands over the rows: its title alone, centred in it, its
    // own width; the rows' texts start at their left and run past it.
    ASSERT_EQ(3u, optionRects.size()) << script.failure();
    ASSERT_GT(open.width, 0);
    for (size_t i = 1; i < optionRects.size(); ++i) {
        SCOPED_TRACE(optionTitles[i]);
        const CGRect rect = optionRects[i];
        // Inside the separators.
        const CGRect inner { rect.x, rect.y + 2, rect.width, rect.height - 4 };
        const CGRect ink = inkBox(open, inner);
        const float width = boundingRectWithSize(optionTitles[i], {}, UIFont::systemFontOfSize(12)).width;
        EXPECT_NEAR(rect.x + rect.width / 2, ink.x + ink.width / 2, 3) << "centred across the option";
        EXPECT_NEAR(rect.y + rect.height / 2, ink.y + ink.height / 2, 3) << "centred down the option";
        EXPECT_NEAR(width, ink.width, 4) << "the title's width, nothing beside it";
    }

    ASSERT_TRUE(script.finished()) << script.failure() << "\n" << capture.text();
    const auto sent = billRequests();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("0", sent[0].field("screen"));
    EXPECT_EQ("2", sent[1].field("screen")) << "the second option is filter 2";
    EXPECT_EQ("1", sent[1].field("pagecode"));
    EXPECT_TRUE(closedByChoice);
    EXPECT_EQ("金币兑换", chosenTitle);
    EXPECT_TRUE(closedByOutside);
    EXPECT_EQ(requestsBeforeOutside, sent.size()) << "a tap beside the options chooses nothing";
    EXPECT_EQ("金币兑换", finalTitle);
}

} // namespace
} // namespace vorel::test

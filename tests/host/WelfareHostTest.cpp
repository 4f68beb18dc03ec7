// The welfare tab in the real host, headless, scripted with PlayerScript: on
// the host's main run loop the SDK's welfare tab, in its navigation container
// in an SDK window over the game, loads the welfare page from the loopback platform API; a tap
// sent down the host's touch path on "礼包" loads the gift page once, and
// the screenshot shows the gift type row over the page with "礼包" selected
// in purple beside a white "福利".
//
// On a tall upright phone, a welfare text of five lines shows its first three
// folded, counted in the screenshot as bands of text, and all five once
// "展开全部" is tapped. A gift's name of forty characters ends in "…" at its
// label's end, seen in the screenshot as three dots; a short name shows whole.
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
#include "plsdk/ucenter/PLGiftCell.h"
#include "plsdk/ucenter/PLGiftVC.h"
#include "plsdk/ucenter/PLSuWelfareVC.h"
#include "plsdk/ucenter/PLWelfareVC.h"
#include "tests/host/PlayerScript.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace vorel::test {
namespace {

// Runs `application` with `script`, its messages kept in `dir`/"messages.txt";
// the exit code, with the messages in `messages`.
int runScript(PlayerScript& script, HostApplication& application, const TempDir& dir, std::string& messages)
{
    const auto outputPath = dir.path() / "messages.txt";
    FILE* output = std::fopen(outputPath.c_str(), "w");
    // If the file can't be opened the script doesn't run. The -1 then fails the caller's check for
    // exit code 0, and the text set here is what that failure prints.
    if (!output) {
        messages = "no messages file";
        return -1;
    }
    const int exitCode = script.run(application, output);
    // Closing flushes the buffered messages, so the read below gets the whole text.
    std::fclose(output);
    messages = readFile(outputPath);
    return exitCode;
}

// The script notes button positions while the views are alive, then everything is torn down, and
// the expectations work on copied values, the server's request list and the saved screenshot.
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
    // These point into child controllers held by `welfare`. The script's first step sets them, so
    // later steps can use them, and they dangle once `welfare` is released.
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
            // Child controllers are indexed like the buttons: child 0 goes with buttonOfPage(0),
            // the welfare page, and child 2 with buttonOfPage(2), the gift page.
            welfarePage = dynamic_cast<PLWelfareVC*>(welfare->childViewControllers().at(0).get());
            giftPage = dynamic_cast<PLGiftVC*>(welfare->childViewControllers().at(2).get());
        })
        .waitFor("the welfare page", [&] { return welfarePage->dataSource().size() >= 4; })
        .then([&] {
            // Layout is brought up to date first, so the centres taken here match where the
            // buttons are drawn in the screenshot.
            sdkWindow->layoutIfNeeded();
            giftButton = centreInWindow(*welfare->buttonOfPage(2));
            welfareButton = centreInWindow(*welfare->buttonOfPage(0));
        })
        .tapView("礼包", [&] { return welfare->buttonOfPage(2); })
        .waitFor(
            "the gift page", [&] { return giftPage->dataSource().IsArray() && giftPage->dataSource().Size() >= 2; })
        .pause(15);
    std::string messages;
    const int exitCode = runScript(script, application, dir, messages);
    // Page and button state is copied out before the resets below, which can destroy the
    // controllers. The null checks cover a script that stopped before its first step.
    const bool giftLoaded = giftPage && giftPage->isViewLoaded();
    const std::string selected = welfare && welfare->nowBtn() ? welfare->nowBtn()->title() : "";
    // Teardown comes before the expectations because a failing ASSERT returns from the test at
    // once, and would otherwise leave the SDK context and resource bundle set for the next test.
    welfare.reset();
    navigation.reset();
    sdkWindow.reset();
    PLSdkContext::stop();
    PLSDKResources::setApplicationBundle({});

    EXPECT_EQ(0, exitCode) << messages;
    EXPECT_TRUE(script.finished()) << script.failure() << "\n" << capture.text();
    EXPECT_TRUE(giftLoaded);
    EXPECT_EQ("礼包", selected);
    const auto requests = server.requests();
    // An ASSERT, since the lines below index both requests. A second load of either page would
    // make the count three, so this is also the check that the gift page loads once.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("Sdkdetail/fuli", requests[0].path);
    EXPECT_EQ("Sdkdetail/card", requests[1].path);
    EXPECT_EQ("0", requests[1].field("lx"));

    auto shot = readPng(options.screenshotPath);
    ASSERT_TRUE(shot);
    // Sampled 12 below the centre, away from the middle of the title, so that the button's
    // background is read and not a stroke of its text. A purple of 96, 54, 231 passes the limits
    // below; white fails on red and green.
    const Rgb gift = pixel(*shot, { giftButton.x, giftButton.y + 12 });
    EXPECT_TRUE(gift.r < 130 && gift.g < 90 && gift.b > 200) << gift.r << ", " << gift.g << ", " << gift.b;
    const Rgb plain = pixel(*shot, { welfareButton.x, welfareButton.y + 12 });
    EXPECT_TRUE(plain.r > 230 && plain.g > 230 && plain.b > 230) << plain.r << ", " << plain.g << ", " << plain.b;
}

// The bands of columns with ink in `rect` of the screenshot, left to right,
// each with the rows its ink spans.
std::vector<CGRect> inkColumns(const Screenshot& shot, CGRect rect, int below)
{
    // A column without ink closes the current band and the next one with ink opens another. Ink in
    // columns 10 to 12 and in 15 gives two bands: x 10 with width 3, and x 15 with width 1.
    std::vector<CGRect> bands;
    bool inBand = false;
    // Fractional edges are cut to whole pixels and the right edge is exclusive: x 10.5 with width
    // 20 scans columns 10 to 29.
    for (int x = int(rect.x); x < int(rect.x + rect.width); ++x) {
        // `bottom` still being -1 after the scan marks a column without ink.
        int top = INT_MAX, bottom = -1;
        for (int y = int(rect.y); y < int(rect.y + rect.height); ++y) {
            if (isInk(shot, x, y, below)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (bottom < 0) {
            inBand = false;
            continue;
        }
        // A new band starts with no size; the lines below grow it for its first column just as for
        // later ones. This push also guarantees that back() has an element.
        if (!inBand)
            bands.push_back({ float(x), float(top), 0, 0 });
        CGRect& band = bands.back();
        // The old bottom edge must be worked out before `y` moves, as the height is relative to
        // it. A band at y 5 with height 3 ends at 8; a column with ink in rows 3 to 6 leaves that
        // end at 8, moves y to 3 and makes the height 5.
        const float bandBottom = std::max(band.y + band.height, float(bottom + 1));
        band.y = std::min(band.y, float(top));
        band.height = bandBottom - band.y;
        band.width = float(x + 1) - band.x;
        inBand = true;
    }
    return bands;
}

// Whether the text in `rect` ends in an ellipsis near the rectangle's right
// end: its last three bands of ink are dots, low and small beside the
// text's height, on one line.
bool endsInEllipsis(const Screenshot& shot, CGRect rect)
{
    const std::vector<CGRect> bands = inkColumns(shot, rect, 170);
    // Measured with the same ink threshold as the bands, so that the dots' sizes can be compared
    // with the text's height.
    const CGRect text = inkBox(shot, rect, 170);
    // Four bands means three dots with some text before them, and also keeps `size() - 3` below
    // from wrapping around. For a label at x 100 with width 200, the last band must reach at least
    // 276.
    if (bands.size() < 4 || text.height < 8 || bands.back().x + bands.back().width < rect.x + rect.width - 24)
        return false;
    for (size_t i = bands.size() - 3; i < bands.size(); ++i) {
        const CGRect& dot = bands[i];
        // For text 15 high, a dot may be at most 5 wide and 5 high, must start at least 7.5 below
        // the text's top, and its top may differ by at most 1 from the last dot's.
        if (dot.height > text.height / 3 || dot.width > text.height / 3 || dot.y < text.y + text.height / 2
            || std::abs(dot.y - bands.back().y) > 1)
            return false;
    }
    return true;
}

// The short name in the second row is the control: the same ellipsis check that must hold for the
// long name has to fail for it.
TEST(WelfareHost, AGiftsLongNameEndsInAnEllipsisAndAShortOneShowsWhole)
{
    TempDir dir;
    HostOptions options = sdkHostOptions(dir, "gifthost", false);
    options.screenWidth = 375;
    options.screenHeight = 667;

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson(PLWelfareVC::welfarePath, R"({"a":1,"c":{"fanli":"满100返10%","box_content":"每日登录有礼",
        "vipList":[{"item1":"VIP1","item2":"100"}]}})");
    const std::string longName = "新服开启限时豪华至尊礼包内含元宝金币坐骑时装宝石经验丹强化石与神秘宝箱每日都可领";
    // These characters take three bytes each in UTF-8, so 40 of them make 120 bytes. The check
    // catches an edit that changes the name's length.
    ASSERT_EQ(40u, longName.size() / 3);
    server.replyJson(PLGiftVC::listPath,
        R"([{"id":1,"name":")" + longName
            + R"(","status":0,"end_time":"2026-12-31"},{"id":2,"name":"新手礼包","status":0,"end_time":"2026-12-31"}])");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    SdkNavigationInHost sdk;
    PLSuWelfareVC* welfare = nullptr;
    PLGiftVC* giftPage = nullptr;
    CGRect names[2];
    Screenshot shot;
    // Gives null while the row has no gift cell, which lets the wait below poll it before the
    // table is filled.
    const auto nameLabel = [&](int64_t row) -> UILabel* {
        auto* cell = dynamic_cast<PLGiftCell*>(giftPage->tableView()->cellForRowAtIndexPath({ 0, row }));
        return cell ? cell->nameL() : nullptr;
    };

    PlayerScript script;
    script.waitFor("the game", [&] { return capture.text().find("gifthost: drawing") != std::string::npos; })
        .then([&] {
            sdk.open(*wallClock, dir, server.baseURL(), [&] {
                ShareVale::sharedInstance().setGameID("g42");
                auto tab = std::make_shared<PLSuWelfareVC>();
                // The raw pointer outlives this lambda's `tab`, so it relies on the navigation
                // controller keeping the page. The line after open() also relies on this lambda
                // having run by then.
                welfare = tab.get();
                return std::make_shared<PLNavigationController>(tab);
            });
            giftPage = dynamic_cast<PLGiftVC*>(welfare->childViewControllers().at(2).get());
        })
        .waitForRequest(server, PLWelfareVC::welfarePath)
        .tapView("礼包", [&] { return welfare->buttonOfPage(2); })
        .waitFor("the gift rows",
            [&] {
                // The checks run left to right, so nothing is read through a missing table or
                // label. Both labels are required because the next step uses them unchecked. The
                // label's text stays the full name even when its drawing is cut short, which is
                // why the ellipsis is looked for in pixels.
                return giftPage->tableView() && giftPage->tableView()->numberOfRowsInSection(0) == 2 && nameLabel(0)
                    && nameLabel(1) && nameLabel(0)->text() == longName;
            })
        .then([&] {
            sdk.window().layoutIfNeeded();
            for (int64_t row = 0; row < 2; ++row)
                names[row] = nameLabel(row)->convertRectToWindow(nameLabel(row)->bounds());
        })
        .screenshot(shot);
    std::string messages;
    const int exitCode = runScript(script, application, dir, messages);
    // Closed before the ASSERTs below, any of which can leave the test early.
    sdk.close();

    EXPECT_EQ(0, exitCode) << messages;
    // Without a finished script the screenshot and rectangles may be unfilled, and the pixel
    // checks would tell nothing.
    ASSERT_TRUE(script.finished()) << script.failure() << "\n" << capture.text();
    ASSERT_GT(shot.width, 0);
    ASSERT_GT(names[0].width, 100);
    EXPECT_TRUE(endsInEllipsis(shot, names[0])) << "the long name ends in \"…\"";
    EXPECT_FALSE(endsInEllipsis(shot, names[1])) << "the short name shows whole";
    // An empty label would also pass the check above, since too few bands count as no ellipsis.
    // Requiring ink wider than 40 rules that out.
    EXPECT_GT(inkBox(shot, names[1], 170).width, 40) << "the short name is drawn";
}

TEST(WelfareHost, TheFoldedWelfareTextShowsThreeLines)
{
    TempDir dir;
    HostOptions options = sdkHostOptions(dir, "fulihost", false);
    // A tall phone held upright: the whole welfare text and its button on screen.
    options.screenWidth = 375;
    options.screenHeight = 812;

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    // In the raw string `\n` stays as two characters, a JSON escape that the parser turns into a
    // line break. Four breaks make five short paragraphs; one that wrapped at this screen width
    // would add a line to the count.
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
    // Worked out afresh on each call, because unfolding changes the label's bounds.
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
            // The wait ends when the button's state flips, which says nothing about layout. Laying
            // out here gives the label its unfolded height before the rectangle is read.
            sdk.window().layoutIfNeeded();
            unfolded = textRect();
        })
        .screenshot(unfoldedShot);
    std::string messages;
    const int exitCode = runScript(script, application, dir, messages);
    sdk.close();

    EXPECT_EQ(0, exitCode) << messages;
    ASSERT_TRUE(script.finished()) << script.failure() << "\n" << capture.text();
    ASSERT_GT(foldedShot.width, 0);
    EXPECT_EQ(3, inkLines(foldedShot, folded)) << "folded: the first three lines";
    // Counted in the rectangle taken after unfolding; the folded one could cut off the lower
    // lines.
    EXPECT_EQ(5, inkLines(unfoldedShot, unfolded)) << "unfolded: every line";
}

} // namespace
} // namespace vorel::test

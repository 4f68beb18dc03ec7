// The strategy tab in the real host, headless: on the host's main run loop
// the SDK's strategy tab is pushed on a navigation controller in an SDK
// window over the game and loads its articles from the loopback platform
// API; taps sent down the host's touch path switch to the reviews, which
// load then, and like a review, whose count goes up once the server agrees.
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
#include "plsdk/ucenter/PLPingCell.h"
#include "plsdk/ucenter/PLPingVC.h"
#include "plsdk/ucenter/PLSuStrategyVC.h"
#include "tests/host/PlayerScript.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// The chained calls only queue steps, which run inside script.run further down. The closures
// therefore capture by reference locals that must outlive that call, and the results are copied
// into plain variables for checking once the screens are gone.
TEST(PingHost, TheStrategyTabSwitchesToTheReviewsAndALikeCounts)
{
    TempDir dir;
    HostOptions options = sdkHostOptions(dir, "pinghost", false);
    // A phone held upright: the switch, the heading and a review row all on screen.
    options.screenWidth = 375;
    options.screenHeight = 667;

    PlatformApiServer server { std::string(PlatformSettings::defaultKeyAlphabet) };
    server.replyJson("Sdkdetail/gonglue", R"({"lists":[{"post_title":"新手入门","post_date":"2026-12-01",
        "openurl":"http://127.0.0.1:9/a1"}],"now_page":1,"total_page":1})");
    // One review with a count of 3 that the player has not liked yet. The answer to the like below
    // carries no new count, so the 4 expected at the end has to come from the client adding one to
    // this 3.
    server.replyJson("Sdkcomments/get", R"({"a":1,"c":{"lists":[{"id":71,"full_name":"阿明","content":"好玩",
        "good":3,"isgood":0,"level":1,"goldcoin":5}],"now_page":1,"total_page":1}})");
    server.replyJson("Sdkcomments/good", R"({"a":1})");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<UIWindow> sdkWindow;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<PLSuStrategyVC> strategy;
    // Borrowed from the children of `strategy`, so it is valid only while that controller lives.
    PLPingVC* reviews = nullptr;
    std::string likesShown;
    // Starts as true so that the check for a disabled button fails if the last step never ran.
    bool likeEnabled = true;

    // Null when the table has no cell for the row or the cell is of another type, so callers test
    // the result.
    const auto firstRow = [&] {
        return dynamic_cast<PLPingCell*>(reviews->tableView().cellForRowAtIndexPath({ 0, 0 }));
    };
    PlayerScript script;
    script.waitFor("the game", [&] { return capture.text().find("pinghost: drawing") != std::string::npos; })
        .then([&] {
            startSdkInHost(*wallClock, dir, server.baseURL());
            ShareVale::sharedInstance().setUserName("player8");
            ShareVale::sharedInstance().setAppID("a7");
            navigation = std::make_shared<UINavigationController>();
            sdkWindow = sdkWindowShowing(*navigation);
            strategy = std::make_shared<PLSuStrategyVC>();
            navigation->pushViewController(strategy, false);
            // The second child, the same index as the switch button checked after the run.
            reviews = dynamic_cast<PLPingVC*>(strategy->childViewControllers().at(1).get());
        })
        .waitFor("the articles", [&] { return !server.requests().empty(); })
        .tap("评论")
        .waitFor("the reviews", [&] { return !reviews->models().empty(); })
        .tapView("the like button",
            [&]() -> UIView* {
                PLPingCell* row = firstRow();
                return row ? row->views().goodBtn : nullptr;
            })
        .waitFor("the like counted", [&] { return reviews->models().front()->isgood == 1; })
        .then([&] {
            // Runs any pending layout first, so the label and button are read after the like has
            // reached the row.
            sdkWindow->layoutIfNeeded();
            // Without a row, `likesShown` stays empty and `likeEnabled` stays true, and both
            // expectations fail.
            if (PLPingCell* row = firstRow()) {
                likesShown = row->views().goodL->text();
                likeEnabled = row->views().goodBtn->isEnabled();
            }
        });
    const auto outputPath = dir.path() / "ping.txt";
    FILE* output = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(output);
    const int exitCode = script.run(application, output);
    std::fclose(output);
    // Has to be read before the reset below; `strategy` is still null if the script stopped before
    // pushing it.
    const bool switched = strategy && strategy->nowBtn() == &strategy->button(1);
    // Teardown comes before the expectations, because a failed ASSERT returns at once and would
    // skip it. The controllers and window go first, while the SDK is still running.
    strategy.reset();
    navigation.reset();
    sdkWindow.reset();
    PLSdkContext::stop();
    PLSDKResources::setApplicationBundle({});

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    EXPECT_TRUE(script.finished()) << script.failure() << "\n" << capture.text();
    EXPECT_TRUE(switched) << "the switch's second button selected";
    EXPECT_EQ("4", likesShown);
    EXPECT_FALSE(likeEnabled);
    const auto requests = server.requests();
    // Exactly three: the reviews were not fetched before the switch, nor fetched again after the
    // like. It is an ASSERT because the lines below index into the list.
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("Sdkdetail/gonglue", requests[0].path);
    EXPECT_EQ("Sdkcomments/get", requests[1].path);
    EXPECT_EQ("1", requests[1].field("px"));
    EXPECT_EQ("Sdkcomments/good", requests[2].path);
    // The id of the review served above.
    EXPECT_EQ("71", requests[2].field("comments_id"));
}

} // namespace
} // namespace vorel::test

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
#include "tests/host/SdkHostGame.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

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
    server.replyJson("Sdkcomments/get", R"({"a":1,"c":{"lists":[{"id":71,"full_name":"阿明","content":"好玩",
        "good":3,"isgood":0,"level":1,"goldcoin":5}],"now_page":1,"total_page":1}})");
    server.replyJson("Sdkcomments/good", R"({"a":1})");
    const std::unique_ptr<WallClock> wallClock = WallClock::createSystem();
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<UIWindow> sdkWindow;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<PLSuStrategyVC> strategy;
    PLPingVC* reviews = nullptr;
    std::string likesShown;
    bool likeEnabled = true;

    enum class Step { WaitForGame, Articles, Switch, Reviews, Like, Liked, Done };
    Step step = Step::WaitForGame;
    int ticks = 0;
    std::unique_ptr<RunLoop::Timer> driver;
    const auto tap = [&](const UIView& view) {
        UIWindow* game = nullptr;
        for (UIWindow* window : UIApplication::sharedApplication().windows())
            game = window != sdkWindow.get() ? window : game;
        const CGPoint at = centreInWindow(view);
        UIApplication& app = UIApplication::sharedApplication();
        app.sendTouches(UITouchPhase::Began, { { 7, at, 0 } }, game);
        app.sendTouches(UITouchPhase::Ended, { { 7, at, 0 } }, game);
    };
    const auto finish = [&](Step at) {
        step = at;
        RunLoop::main().stop();
    };
    RunLoop::main().perform([&] {
        driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
            ++ticks;
            switch (step) {
            case Step::WaitForGame: {
                if (capture.text().find("pinghost: drawing") == std::string::npos)
                    return;
                startSdkInHost(*wallClock, dir, server.baseURL());
                ShareVale::sharedInstance().setUserName("player8");
                ShareVale::sharedInstance().setAppID("a7");
                sdkWindow = std::make_unique<UIWindow>(UIScreen::mainScreen().bounds());
                sdkWindow->setOpaque(true);
                sdkWindow->makeKeyAndVisible();
                navigation = std::make_shared<UINavigationController>();
                sdkWindow->addSubview(navigation->view());
                strategy = std::make_shared<PLSuStrategyVC>();
                navigation->pushViewController(strategy, false);
                step = Step::Articles;
                ticks = 0;
                break;
            }
            case Step::Articles:
                if (server.requests().empty() && ticks < 1000)
                    return;
                step = Step::Switch;
                break;
            case Step::Switch:
                sdkWindow->layoutIfNeeded();
                tap(strategy->button(1));
                reviews = dynamic_cast<PLPingVC*>(strategy->childViewControllers()[1].get());
                step = reviews ? Step::Reviews : Step::Done;
                ticks = 0;
                if (!reviews)
                    finish(Step::Done);
                break;
            case Step::Reviews:
                if (reviews->models().empty() && ticks < 1000)
                    return;
                step = Step::Like;
                break;
            case Step::Like: {
                sdkWindow->layoutIfNeeded();
                auto* row = dynamic_cast<PLPingCell*>(reviews->tableView().cellForRowAtIndexPath({ 0, 0 }));
                if (!row || !row->views().goodBtn) {
                    finish(Step::Done);
                    return;
                }
                tap(*row->views().goodBtn);
                step = Step::Liked;
                ticks = 0;
                break;
            }
            case Step::Liked: {
                if (reviews->models().front()->isgood != 1 && ticks < 1000)
                    return;
                sdkWindow->layoutIfNeeded();
                if (auto* row = dynamic_cast<PLPingCell*>(reviews->tableView().cellForRowAtIndexPath({ 0, 0 }))) {
                    likesShown = row->views().goodL->text();
                    likeEnabled = row->views().goodBtn->isEnabled();
                }
                finish(Step::Done);
                break;
            }
            case Step::Done:
                break;
            }
        });
    });
    const auto outputPath = dir.path() / "ping.txt";
    FILE* output = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(output);
    const int exitCode = application.run(output);
    std::fclose(output);
    driver = nullptr;
    const bool switched = strategy && strategy->nowBtn() == &strategy->button(1);
    strategy.reset();
    navigation.reset();
    sdkWindow.reset();
    PLSdkContext::stop();
    PLSDKResources::setApplicationBundle({});

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    EXPECT_EQ(Step::Done, step) << capture.text();
    EXPECT_TRUE(switched) << "the switch's second button selected";
    EXPECT_EQ("4", likesShown);
    EXPECT_FALSE(likeEnabled);
    const auto requests = server.requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("Sdkdetail/gonglue", requests[0].path);
    EXPECT_EQ("Sdkcomments/get", requests[1].path);
    EXPECT_EQ("1", requests[1].field("px"));
    EXPECT_EQ("Sdkcomments/good", requests[2].path);
    EXPECT_EQ("71", requests[2].field("comments_id"));
}

} // namespace
} // namespace vorel::test

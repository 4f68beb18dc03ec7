// The helper button: where it rests when made, a table of drops through
// touch sequences (staying in the middle, docking at each edge in both
// orientations, resting beside a landscape bottom inset), a short move being a
// tap that opens the user centre, the user centre's logout; and the heartbeat
// on the manual clock: nothing at 119 s, one report at 120 s, the stop screen
// at a "z" -2 answer and nothing after it, one heartbeat after a second
// login, and no stop screen from a reply that lands after a cancel.
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "tests/plsdk/core/HelperScreen.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace vorel::test {
namespace {

class TSQHelperBtnTest : public HelperScreenTest {
protected:
    void TearDown() override
    {
        TSQHelperBtn::setUserCentreOpener(nullptr);
        HelperScreenTest::TearDown();
    }

    // A drag from the resting button to `to`, in ten moves, then the drop;
    // the clock then runs until every move and docking is over.
    void dragTo(CGPoint to)
    {
        const CGPoint from = grip();
        touch(UITouchPhase::Began, from);
        touch(UITouchPhase::Moved, { from.x - 1, from.y });
        for (int step = 1; step <= 10; ++step)
            touch(UITouchPhase::Moved,
                { from.x + (to.x - from.x) * float(step) / 10, from.y + (to.y - from.y) * float(step) / 10 });
        touch(UITouchPhase::Ended, to);
        advance(3);
    }
    // A point on the button's part inside the screen.
    CGPoint grip()
    {
        const CGRect frame = TSQHelperBtn::shared().frame();
        const float left = std::max(frame.x, 0.0f);
        const float right = std::min(frame.x + frame.width, UIScreen::mainScreen().bounds().width);
        return { (left + right) / 2, frame.y + frame.height / 2 };
    }
    int imageSide() const
    {
        const UIImage* image = TSQHelperBtn::shared().imageForState(UIControlStateNormal);
        return image ? image->width() : 0;
    }

    int opened { 0 };
    std::function<void()> logout;
};

TEST_F(TSQHelperBtnTest, MadeHalfHiddenAtTheRightOfTheTopWindow)
{
    startScreen(375, 667);
    TSQHelperBtn& button = TSQHelperBtn::shared();
    EXPECT_EQ(button.superview(), window.get());
    EXPECT_EQ(button.frame(), (CGRect { 345, 30, 60, 90 }));
    EXPECT_EQ(button.alpha(), 0.5f);
    EXPECT_EQ(imageSide(), rightImageSide);
    EXPECT_EQ(button.imageEdgeInsets().right, 30);
    EXPECT_EQ(button.status(), 0);
    EXPECT_TRUE(button.screenFlag());
    EXPECT_EQ(button.keyWindowWidth(), 375);
    EXPECT_EQ(&button, &TSQHelperBtn::shared());
    TSQHelperBtn::hide();
    EXPECT_TRUE(button.isHidden());
    TSQHelperBtn::show();
    EXPECT_FALSE(button.isHidden());
}

TEST_F(TSQHelperBtnTest, DropsDockOrStay)
{
    const struct {
        const char* name;
        float width, height;
        float bottomInset;
        CGPoint drop;
        CGPoint center;
        int status;
        int btnAnimations;
        int image;
        float alpha;
    } cases[] = {
        { "middle stays", 375, 667, 0, { 180, 300 }, { 180, 300 }, 1, 4, centerImageSide, 0.51f },
        { "near the right docks half hidden", 375, 667, 0, { 335, 300 }, { 375, 300 }, 0, 2, rightImageSide, 0.5f },
        { "near the left docks", 375, 667, 0, { 40, 300 }, { 0, 300 }, 0, 0, leftImageSide, 0.5f },
        { "landscape inset: near the left rests at 60", 667, 375, 21, { 40, 200 }, { 60, 200 }, 1, 0, centerImageSide,
            0.51f },
        { "landscape without inset: near the left docks", 667, 375, 0, { 40, 200 }, { 0, 200 }, 0, 0, leftImageSide,
            0.5f },
        { "portrait inset: near the left docks", 375, 667, 34, { 40, 300 }, { 0, 300 }, 0, 0, leftImageSide, 0.5f },
        { "portrait top rests 60 down", 375, 667, 0, { 180, 30 }, { 180, 60 }, 1, 4, centerImageSide, 0.51f },
        { "landscape top docks", 667, 375, 0, { 300, 30 }, { 300, 0 }, 0, 1, centerImageSide, 0.51f },
        { "portrait bottom docks", 375, 667, 0, { 180, 640 }, { 180, 667 }, 0, 3, centerImageSide, 0.51f },
        { "landscape bottom docks", 667, 375, 0, { 300, 350 }, { 300, 375 }, 0, 3, centerImageSide, 0.51f },
        { "right corner near the bottom docks down", 375, 667, 0, { 350, 650 }, { 350, 667 }, 0, 3, centerImageSide,
            0.51f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startScreen(c.width, c.height);
        UIApplication::sharedApplication().setWindowSafeAreaInsets({ 0, 0, c.bottomInset, 0 });
        TSQHelperBtn::setUserCentreOpener([this](std::function<void()>) { ++opened; });
        dragTo(c.drop);
        TSQHelperBtn& button = TSQHelperBtn::shared();
        EXPECT_FLOAT_EQ(button.center().x, c.center.x);
        EXPECT_FLOAT_EQ(button.center().y, c.center.y);
        EXPECT_EQ(button.status(), c.status);
        EXPECT_EQ(button.btnAnimations(), c.btnAnimations);
        EXPECT_EQ(imageSide(), c.image);
        EXPECT_FLOAT_EQ(button.alpha(), c.alpha);
        EXPECT_FALSE(button.isMoving());
        EXPECT_FALSE(button.isHidden());
        EXPECT_EQ(opened, 0) << "a drag is no tap";
        TearDown();
    }
}

TEST_F(TSQHelperBtnTest, FlungAcrossAndDroppedAtOnceItStillDocks)
{
    startScreen(375, 667);
    TSQHelperBtn& button = TSQHelperBtn::shared();
    const CGPoint from = grip();
    touch(UITouchPhase::Began, from);
    touch(UITouchPhase::Moved, { from.x - 1, from.y });
    touch(UITouchPhase::Moved, { from.x - 40, from.y });
    // One long move (over half a second on its way), dropped before it is half done.
    touch(UITouchPhase::Moved, { 40, 300 });
    advance(0.05);
    touch(UITouchPhase::Ended, { 40, 300 });
    advance(3);
    EXPECT_FLOAT_EQ(button.center().x, 0);
    EXPECT_FLOAT_EQ(button.center().y, 300);
    EXPECT_EQ(button.btnAnimations(), TSQHelperBtn::Left);
}

TEST_F(TSQHelperBtnTest, RestingButtonLeavesTheEdgeWhenItsStatusRuleRuns)
{
    startScreen(375, 667);
    TSQHelperBtn& button = TSQHelperBtn::shared();
    dragTo({ 335, 300 });
    ASSERT_EQ(button.center().x, 375);
    // Resting (status 1) at the right edge: the rule brings it 60 points in.
    button.startAnimation(TSQHelperBtn::None);
    advance(1);
    EXPECT_FLOAT_EQ(button.center().x, 315);
    EXPECT_EQ(button.status(), 1);
}

TEST_F(TSQHelperBtnTest, ShortMoveIsATapThatOpensTheUserCentre)
{
    startScreen(375, 667);
    TSQHelperBtn::setUserCentreOpener([this](std::function<void()> callback) {
        ++opened;
        logout = std::move(callback);
    });
    TSQHelperBtn& button = TSQHelperBtn::shared();
    const CGPoint center = button.center();
    const struct {
        float distance;
        bool tap;
    } cases[] = { { 29, true }, { 31, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        opened = 0;
        TSQHelperBtn::show();
        const CGPoint start { center.x - 10, center.y };
        touch(UITouchPhase::Began, start);
        touch(UITouchPhase::Moved, { start.x - 1, start.y });
        touch(UITouchPhase::Moved, { center.x - c.distance, center.y });
        touch(UITouchPhase::Ended, { center.x - c.distance, center.y });
        advance(1);
        EXPECT_EQ(opened, c.tap ? 1 : 0);
        EXPECT_EQ(button.isHidden(), c.tap);
        if (!c.tap) {
            EXPECT_EQ(button.center().x, 375) << "dropped by the right edge, it docks again";
        }
    }

    // The user centre's logout reports "注销" "-9" and ends the heartbeat.
    std::string reported;
    button.setFailedBlock([&](const std::string& message, const std::string& code) { reported = message + code; });
    button.startTimer();
    ASSERT_TRUE(logout);
    logout();
    EXPECT_EQ(reported, "注销-9");
    EXPECT_FALSE(button.isHeartbeatRunning());
}

TEST_F(TSQHelperBtnTest, WithoutAUserCentreATapIsLogged)
{
    startScreen(375, 667);
    LogCapture log;
    TSQHelperBtn::shared().doShowHelperVC();
    EXPECT_NE(log.text().find("no user centre is installed"), std::string::npos);
    EXPECT_TRUE(TSQHelperBtn::shared().isHidden());
}

class HeartbeatTest : public TSQHelperBtnTest {
protected:
    void SetUp() override
    {
        startScreen(375, 667);
        ShareVale::sharedInstance().setUserName(std::string("玩家一号"));
        ShareVale::sharedInstance().setGameID("1001");
    }
    size_t heartbeats() const
    {
        const auto requests = server.requests();
        return size_t(std::count_if(
            requests.begin(), requests.end(), [](const ApiRequest& r) { return r.path == "login/setTime"; }));
    }
    // Sends another request and waits for it: whatever the loop sent before has arrived.
    void flush()
    {
        server.replyJson("Sdkmsg/getmsg", R"({"code":1})");
        const size_t before = server.requests().size();
        PLAccountApi::GetNoticeWithSuccessFailed(nullptr, nullptr);
        ASSERT_TRUE(runUntil([&] {
            const auto requests = server.requests();
            return std::any_of(requests.begin() + long(before), requests.end(),
                [](const ApiRequest& r) { return r.path == "Sdkmsg/getmsg"; });
        }));
    }
    // Waits for `count` heartbeat replies to be handled.
    void waitForReplies(LogCapture& log, size_t count)
    {
        ASSERT_TRUE(runUntil([&] {
            size_t seen = 0;
            const std::string text = log.text();
            for (size_t at = text.find("心跳返回"); at != std::string::npos; at = text.find("心跳返回", at + 1))
                ++seen;
            return seen >= count;
        }));
        runLoop.runUntilIdle();
    }
    UIView* stopScreen() { return window->findViewByIdentifier("PLGameOverView"); }
};

TEST_F(HeartbeatTest, FirstReportAfter120SecondsAndTheStopScreenAtMinusTwo)
{
    server.replyJson("login/setTime", R"({"z":1,"b":"ok"})");
    server.replyJson("login/setTime", R"({"z":-2,"b":"时长已满"})");
    LogCapture log;
    TSQHelperBtn& button = TSQHelperBtn::shared();
    button.startTimer();
    EXPECT_NE(log.text().find("开启定时器"), std::string::npos);
    advance(119);
    flush();
    EXPECT_EQ(heartbeats(), 0u);
    advance(1);
    ASSERT_TRUE(runUntil([&] { return heartbeats() == 1; }));
    const ApiRequest first = server.requests().back();
    EXPECT_EQ(first.jsonText("n"), "玩家一号");
    EXPECT_EQ(first.jsonText("g"), "1001");
    waitForReplies(log, 1);
    EXPECT_FALSE(stopScreen());

    advance(120);
    waitForReplies(log, 2);
    UIView* shown = stopScreen();
    ASSERT_TRUE(shown);
    EXPECT_EQ(window->subviews().back(), shown) << "over everything in the top window";
    EXPECT_EQ(shown->frame(), (CGRect { 0, 0, 375, 667 }));
    auto* view = dynamic_cast<PLGameOverView*>(shown);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->titleLabel().text(), "防沉迷提示");
    EXPECT_EQ(view->messageLabel().text(), PLGameOverView::messageText);
    EXPECT_EQ(view->box().frame(), (CGRect { 37.5f, 183.5f, 300, 300 }));
    EXPECT_FALSE(button.isHeartbeatRunning());

    // Nothing goes out any more, and the stop screen takes every touch.
    advance(360);
    flush();
    EXPECT_EQ(heartbeats(), 2u);
    UIView* hit = UIApplication::sharedApplication().hitTestWindows({ 370, 60 }).second;
    EXPECT_TRUE(hit == shown || (hit && hit->isDescendantOfView(shown)));
    EXPECT_EQ(stopScreen(), shown);
}

TEST_F(HeartbeatTest, SecondLoginLeavesOneHeartbeat)
{
    server.replyJson("login/setTime", R"({"z":1})");
    TSQHelperBtn& button = TSQHelperBtn::shared();
    button.startTimer();
    advance(60);
    button.startTimer();
    // The first heartbeat would report at 120 s; the second one reports at 180 s.
    advance(119);
    flush();
    EXPECT_EQ(heartbeats(), 0u);
    advance(1);
    ASSERT_TRUE(runUntil([&] { return heartbeats() == 1; }));
    advance(120);
    ASSERT_TRUE(runUntil([&] { return heartbeats() == 2; }));
    flush();
    EXPECT_EQ(heartbeats(), 2u);
}

TEST_F(HeartbeatTest, ReplyAfterACancelDoesNothing)
{
    server.replyJson("login/setTime", R"({"z":-2,"b":"时长已满"})");
    LogCapture log;
    TSQHelperBtn& button = TSQHelperBtn::shared();
    button.startTimer();
    advance(119);
    clock.advance(1);
    runLoop.runOnce();
    // The report is out; its answer waits for the loop, and the player logs
    // out first (the loop does not run until then).
    for (int waited = 0; heartbeats() == 0 && waited < 3000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(heartbeats(), 1u);
    button.cancelTimer();
    waitForReplies(log, 1);
    EXPECT_FALSE(stopScreen());
    EXPECT_FALSE(button.isHeartbeatRunning());
}

} // namespace
} // namespace vorel::test

// The SDK's flows in the real host as a player goes, scripted with
// PlayerScript against the loopback platform API (the host's
// "platformBaseUrl"), over a game page that asks for the SDK and a login and
// may pay after it: a typed sign-in and the sub-account choice, then the
// game's coin order paid in the pay centre that opens over the game, its
// amounts checked at the server; the user centre opened with the helper
// button, each tab visited and left by its back or close button; a
// real-name check answered after the user centre closed; and a
// coupon claimed in the coupon centre, the list's pixels showing the next
// card where the claimed one was. Headless, and the sign-in and payment once
// more in a window on Xvfb driven by X events.
#include "host/HostApplication.h"
#include "platform/channel/AggregatorNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/PlatformSettings.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/TSQWindowManager.h"
#include "plsdk/pay/PLNewPayVC.h"
#include "plsdk/ucenter/PLSuCouponVC.h"
#include "plsdk/ucenter/PLSuStrategyVC.h"
#include "plsdk/ucenter/PLSuTabBarVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "plsdk/ucenter/PLSuWelfareVC.h"
#include "tests/host/PlayerFlowRun.h"
#include "tests/host/PlayerScript.h"
#include "tests/host/PlayerSignIn.h"
#include "tests/host/SdkHostGame.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// The sign-in, then the game's order of 6.00 paid in platform coins at a
// discount of 0.8: 60 coins, 48 after the discount.
void signInAndPayWithCoins(FlowRun& flow)
{
    flow.server.replyJson("pay/getPayWayios", R"({"code":1,"ttb":"300","discount":"0.8","data":[{"z":1},{"z":2}]})");
    flow.server.replyJson("Ttbpaynew/ttbnew", R"({"z":1,"c":"支付成功","b":"order-9"})");
    flow.signIn();
    flow.script.waitFor("the pay centre on platform coins", payCentreIsOnPlatformCoins)
        .pause(30)
        .tap("pay")
        .waitForRequest(flow.server, "Ttbpaynew/ttbnew")
        .waitFor("the pay centre closed", [] { return PLNewPayVC::openScreen() == nullptr; });
    ASSERT_TRUE(flow.run());

    const auto logins = flow.requestsTo("login/dologin");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].jsonText("z"), typedName);
    EXPECT_EQ(logins[0].jsonText("b"), typedPassword);
    const auto orders = flow.requestsTo("Ttbpaynew/ttbnew");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].jsonText("p"), "60");
    EXPECT_EQ(orders[0].jsonText("b"), "48");
    EXPECT_EQ(orders[0].jsonText("xx"), "0.80");
    EXPECT_EQ(orders[0].jsonText("cid"), std::nullopt);
    EXPECT_EQ(flow.capture.text().find("no screen to show the pay centre over"), std::string::npos);
}

TEST(PlayerFlowsHost, SignInThenPayWithCoins)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("6.00", true);
    signInAndPayWithCoins(flow);
}

TEST(PlayerFlowsHost, InAWindowSignInThenPayWithCoins)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("6.00", false);
    flow.script.useX(x.input());
    signInAndPayWithCoins(flow);
}

// The sign-in, then the game's coin order: the player taps the pay centre's
// back button while the order is out at the platform, which then accepts
// it. The channel library hears the order's success once, with its ids.
TEST(PlayerFlowsHost, ACoinOrderOutWhenThePlayerTapsBackIsAnsweredOnce)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("6.00", true);
    flow.server.replyJson("pay/getPayWayios", R"({"code":1,"ttb":"300","discount":"0.8","data":[{"z":1}]})");
    ApiReply held = ApiReply::withJson(R"({"z":1,"c":"支付成功","b":"order-9"})");
    held.fault = ApiReply::Fault::Stall;
    flow.server.reply("Ttbpaynew/ttbnew", held);
    // What the channel library tells the host of the order.
    std::vector<std::string> results;
    NotificationCenter::defaultCenter().addObserver(&results, AggregatorNotification::recharge, nullptr,
        [&results](const Notification& notification) { results.push_back(toJsonText(notification.userInfo)); });
    flow.signIn();
    flow.script.waitFor("the pay centre on platform coins", payCentreIsOnPlatformCoins)
        .pause(30)
        .tap("pay")
        .waitForRequest(flow.server, "Ttbpaynew/ttbnew")
        .tap("PLBaseVC.back")
        .waitFor("the pay centre closed", [] { return PLNewPayVC::openScreen() == nullptr; })
        .then([&] { flow.server.releaseStalls(); })
        .waitFor("the recharge result", [&] { return !results.empty(); })
        .pause(30);
    const testing::AssertionResult ran = flow.run();
    NotificationCenter::defaultCenter().removeObserver(&results);
    ASSERT_TRUE(ran);

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], R"({"error":0,"orderId":"10000001-1","cpOrderId":"cp-1"})");
    EXPECT_EQ(flow.requestsTo("Ttbpaynew/ttbnew").size(), 1u);
}

TEST(PlayerFlowsHost, EveryUserCentreTabIsLeftByItsBackButton)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("", true);
    flow.signIn();
    const struct {
        const char* title;
        std::function<UIView*()> back;
    } tabs[] = {
        { "我的", [] { return PlayerScript::findShown("PLSuUserVC.close"); } },
        { "福利",
            [] {
                auto* welfare = tabRoot<PLSuWelfareVC>(1);
                return welfare ? &welfare->backBtn() : nullptr;
            } },
        { "任务",
            [] {
                auto* page = tabRoot<PLSuWebVC>(2);
                return page ? page->backBtn() : nullptr;
            } },
        { "攻略",
            [] {
                auto* strategy = tabRoot<PLSuStrategyVC>(3);
                return strategy ? &strategy->backBtn() : nullptr;
            } },
        { "客服",
            [] {
                auto* page = tabRoot<PLSuWebVC>(4);
                return page ? page->backBtn() : nullptr;
            } },
    };
    size_t index = 0;
    for (const auto& tab : tabs) {
        openUserCentre(flow.script);
        flow.script
            .tapView(std::string("the tab ") + tab.title,
                [index]() -> UIView* {
                    PLSuTabBarVC* centre = shownUserCentre();
                    return centre ? centre->tabButtons().at(index).get() : nullptr;
                })
            .waitFor(std::string("the tab ") + tab.title + " shown",
                [index] { return shownUserCentre() && shownUserCentre()->selectedIndex() == index; })
            .pause(10)
            .tapView(std::string("the back button of ") + tab.title, tab.back)
            .waitFor(
                std::string("the user centre closed from ") + tab.title, [] { return shownUserCentre() == nullptr; },
                100);
        ++index;
    }
    ASSERT_TRUE(flow.run());
}

// The real-name check sent from the user centre, then the form and the user
// centre closed while it is out: its success still counts for the account.
TEST(PlayerFlowsHost, ARealNameCheckAnsweredAfterTheUserCentreClosedIsKept)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("", true);
    flow.server.replyJson(PLSuUserVC::homePath, R"({"a":1,"b":"","c":{"uinfo":{"nicename":"逍遥",
        "user_login":"player8","money":"0","djq":"0","starcoin":"0","ismobile":0,"id_card":0,"weidu":0},
        "coupon":{"money":"0","count":0}}})");
    ApiReply held = ApiReply::withJson(R"({"z":1,"b":"认证成功","nrz":"2","lmit":60,"frz":"0"})");
    held.fault = ApiReply::Fault::Stall;
    flow.server.reply("login/idcheck", held);
    flow.signIn();
    openUserCentre(flow.script);
    std::string rzBefore;
    flow.script.tap("PLSuUserVC.goToRz")
        .tap("rzName")
        .type("张三")
        .tap("rzNumber")
        .type("110101199001011234")
        .tap("rzCommit")
        .waitForRequest(flow.server, "login/idcheck")
        .tap("rzClose")
        .tap("PLSuUserVC.close")
        .waitFor("the user centre closed", [] { return shownUserCentre() == nullptr; })
        .then([&] {
            rzBefore = ShareVale::sharedInstance().isRz().value_or("");
            flow.server.releaseStalls();
        })
        .waitFor("the check kept", [] { return ShareVale::sharedInstance().isRz() == "2"; });
    ASSERT_TRUE(flow.run());
    EXPECT_EQ(rzBefore, "1") << "the sign-in's status until the check is answered";
    const auto checks = flow.requestsTo("login/idcheck");
    ASSERT_EQ(checks.size(), 1u);
}

TEST(PlayerFlowsHost, AClaimedCouponLeavesTheNextCardInItsPlace)
{
    WithoutDisplay withoutDisplay;
    FlowRun flow("", true);
    // Tall enough for three cards.
    flow.options.screenWidth = 480;
    flow.options.screenHeight = 800;
    flow.server.replyJson(PLSuCouponVC::listPath, R"({"a":1,"b":"","c":{"data":[
        {"cid":101,"gamename":"仙侠","coupon_money":"5","pay_money":"50","time":"12.01-12.31","is_get":"0"},
        {"cid":102,"gamename":"三国","coupon_money":"20","pay_money":"200","time":"12.01-12.31","is_get":"0"},
        {"cid":103,"gamename":"西游","coupon_money":"30","pay_money":"300","time":"12.01-12.31","is_get":"0"}]}})");
    flow.server.replyJson(PLSuCouponVC::claimPath, R"({"a":1})");
    flow.signIn();
    openUserCentre(flow.script);
    PLSuCouponVC* coupons = nullptr;
    const auto cellRect = [&](int64_t row) {
        UITableViewCell* cell = coupons ? coupons->tableView().cellForRowAtIndexPath({ 0, row }) : nullptr;
        return cell ? cell->convertRectToWindow(cell->bounds()) : CGRect {};
    };
    // A card below the first: its row's cell comes back from the table's pool
    // when the claimed row collapses.
    constexpr int64_t claimed = 1;
    constexpr int64_t next = claimed + 1;
    Screenshot before, after;
    CGRect nextBefore {}, nextAfter {};
    flow.script.tap("PLSuUserVC.couponBtn")
        .waitFor("the coupon list",
            [&] {
                auto* home = tabRoot<PLSuUserVC>(0);
                UINavigationController* navigation = home ? home->navigationController() : nullptr;
                coupons = navigation ? dynamic_cast<PLSuCouponVC*>(navigation->topViewController()) : nullptr;
                return coupons && coupons->tableView().numberOfRowsInSection(0) == 3;
            })
        .pause(20)
        .then([&] { nextBefore = cellRect(next); })
        .screenshot(before)
        .tapView("the second coupon",
            [&]() -> UIView* {
                return coupons ? coupons->tableView().cellForRowAtIndexPath({ 0, claimed }) : nullptr;
            })
        .waitForRequest(flow.server, PLSuCouponVC::claimPath)
        .waitFor("the claimed row collapsed",
            [&] {
                return coupons->tableView().rectForRowAtIndexPath({ 0, claimed }).height == 0;
            })
        // Until the toast "领取成功" has faded.
        .pause(150)
        .then([&] { nextAfter = cellRect(next); })
        .screenshot(after);
    ASSERT_TRUE(flow.run());

    ASSERT_GT(nextBefore.height, 0);
    ASSERT_EQ(nextAfter.height, nextBefore.height);
    EXPECT_LT(nextAfter.y, nextBefore.y) << "the third card moved up into the second one's place";
    // The third card, now where the second was, shows as it showed before:
    // nothing of the claimed card is painted over it.
    int differing = 0;
    int unlikeItsCorner = 0;
    const Rgb corner = pixel(before, int(nextBefore.x + 30), int(nextBefore.y + 20));
    for (int dy = 0; dy < int(nextBefore.height); dy += 2) {
        for (int dx = 0; dx < int(nextBefore.width); dx += 2) {
            const Rgb was = pixel(before, int(nextBefore.x) + dx, int(nextBefore.y) + dy);
            const Rgb is = pixel(after, int(nextAfter.x) + dx, int(nextAfter.y) + dy);
            differing += std::abs(was.r - is.r) + std::abs(was.g - is.g) + std::abs(was.b - is.b) > 30;
            unlikeItsCorner += std::abs(is.r - corner.r) + std::abs(is.g - corner.g) + std::abs(is.b - corner.b) > 60;
        }
    }
    EXPECT_LT(differing, 20) << "pixels of the card that changed";
    EXPECT_GT(unlikeItsCorner, 50) << "the card's texts are drawn, not a blank card";
    const auto claims = flow.requestsTo(PLSuCouponVC::claimPath);
    ASSERT_EQ(claims.size(), 1u);
    ASSERT_TRUE(claims[0].json && claims[0].json->HasMember("cid"));
    EXPECT_EQ((*claims[0].json)["cid"].GetInt64(), 102);
}

} // namespace
} // namespace vorel::test

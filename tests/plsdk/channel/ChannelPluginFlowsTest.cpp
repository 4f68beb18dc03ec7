// The aggregation library driving the platform SDK through the channel
// plug-in, against the loopback platform API on the manual clock: the
// automatic login to the login notification, a refused password, the
// user-centre logout and the platform logout; coin, web and Alipay payments
// to the recharge notification; the URLs handed back.
#include "platform/uikit/UIApplication.h"
#include "plsdk/channel/PLmsSDK.h"
#include "plsdk/core/PLLoginPages.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/PLSubView.h"
#include "plsdk/pay/PLNewPayVC.h"
#include "plsdk/pay/PLPayNoticeView.h"
#include "plsdk/pay/PLPayPlug.h"
#include "plsdk/ucenter/PLSuTabBarVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "tests/plsdk/channel/ChannelPluginTest.h"

namespace vorel::test {
namespace {

// Here "rz" is 0 and "nrz" is "2"; after the login the helper's `rzStatus` is expected to be "2".
constexpr const char* mainLogin = R"({"z":1,"b":"tester01","c":"pw123456","d":"mainsign",
    "e":"1700000000","sid":"s9","rz":0,"nrz":"2","isck":"0"})";
// Has the same id, 7, as the notice id signIn stores beforehand.
constexpr const char* keptNotice = R"({"code":1,"msg":"ok","data":{"content":"公告","status":0,"id":7}})";
// "username" and "sign" come back as the user id and session id in `loginSuccess`. The "nickname"
// does not: the library's nickname is expected to be "sub1" too.
constexpr const char* oneSubAccount = R"({"code":1,"msg":"","headimage":"","data":[
    {"nickname":"小号一","username":"sub1","sign":"sig1","login_time":"1700000100","lasttime":true}]})";
// Compared as whole text, so the order of the keys counts as well as their values.
constexpr const char* loginSuccess = R"({"error":0,"msg":"login success","userId":"sub1","sessionId":"sig1"})";
constexpr const char* logoutInfo = R"({"error":0,"msg":"logout"})";

class ChannelPluginFlows : public ChannelPluginTest {
protected:
    // With style 1 the stored account logs in without input; with style 2 the window opens and
    // waits for the player.
    void keepAccount(int64_t loginStyle)
    {
        ShareVale& values = ShareVale::sharedInstance();
        values.setUserName("tester01");
        values.setPassWord("pw123456");
        values.setLoginStyle(loginStyle);
    }
    // The automatic login through the sub-account choice to the login notification.
    void signIn()
    {
        keepAccount(1);
        ShareVale::sharedInstance().setNoticeId("7");
        // All four replies are set before login(), because the automatic login sends its requests
        // without any further step from the test.
        server.replyJson("login/dologin", mainLogin);
        server.replyJson("Sdkmsg/getmsg", keptNotice);
        server.replyJson("login/xiaohao", oneSubAccount);
        server.replyJson("Index/adddllog", R"({"a":1,"b":"ok"})");
        aggregator->login();
        PLLoginVC* screen = PLLoginVC::shown();
        ASSERT_TRUE(screen);
        // Waits until the list is both on screen and filled; the row chosen below needs an account
        // behind it.
        ASSERT_TRUE(stepUntil([&] {
            PLSubView* list = screen->subNameView();
            return list && list->superview() && !list->dataSource().empty();
        }));
        // A second login while the window is open opens nothing more.
        aggregator->login();
        EXPECT_EQ(PLLoginVC::shown(), screen);
        EXPECT_EQ(requestsTo("login/dologin"), 1u);
        // Row 0 is the only sub-account, "sub1"; choosing it is what leads to the login
        // notification.
        screen->subNameView()->didSelectRowAtIndexPath(*screen->subNameView()->tableView(), { 0, 0 });
        ASSERT_TRUE(stepUntil([&] { return !postedNamed(ChannelNotification::login).empty(); }));
    }
    // Opens the pay centre for the game's order `cpOrderId` of `amount` offering the pay ways `ways`.
    void order(const std::string& amount, const std::string& ways, const std::string& cpOrderId = "cp-77")
    {
        server.replyJson("pay/getPayWayios", ways);
        AggregatorPayOrderInfo info;
        info.goodsId = "gem60";
        info.productName = "元宝";
        info.productDesc = "60元宝";
        info.cpOrderId = cpOrderId;
        info.count = 60;
        info.amount = amount;
        AggregatorRoleInfo role;
        role.roleId = "role-7";
        role.serverId = "s3";
        // The return value is 0 even for an order that is refused, as the test with inexact
        // amounts shows; the outcome comes only through the recharge notification.
        EXPECT_EQ(aggregator->payOrderInfoRoleInfo(info, role), 0);
    }
    // Waits until the pay ways have loaded, then forces the layout before a test taps anything.
    // The wait uses EXPECT because gtest's ASSERT macros return without a value and this method
    // returns a reference.
    PLNewPayVC& payScreen()
    {
        EXPECT_TRUE(
            stepUntil([] { return PLNewPayVC::openScreen() && !PLNewPayVC::openScreen()->isLoadingPayWays(); }));
        PLNewPayVC* screen = PLNewPayVC::openScreen();
        screen->view()->layoutIfNeeded();
        return *screen;
    }
    // Taps the notice's button found by its identifier; the cast gives null both for a missing
    // view and for one that is no button. The run loop is then emptied, so whatever the tap queued
    // is done when this returns.
    void tapNoticeGame(PLNewPayVC& screen)
    {
        ASSERT_TRUE(screen.noticeView());
        auto* button = dynamic_cast<UIButton*>(screen.noticeView()->findViewByIdentifier("payNoticeGame"));
        ASSERT_TRUE(button);
        button->tap();
        runLoop.runUntilIdle();
    }
    // The recharge results in the order they were posted, so index 0 is the first result since
    // `posted` was last cleared.
    std::vector<std::string> rechargeInfos() const
    {
        std::vector<std::string> infos;
        for (const auto& notification : postedNamed(ChannelNotification::rechargeResult))
            infos.push_back(notification.userInfo);
        return infos;
    }
};

TEST_F(ChannelPluginFlows, AutomaticLoginPostsTheChosenAccountAndTheLibraryReadsItBack)
{
    init();
    // The init notification stays in `posted`, which is why a later test expects a count of 1
    // after a refused login.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, ChannelNotification::initDidFinish);
    EXPECT_EQ(posted[0].userInfo, R"({"error":0,"msg":"channel init success"})");
    ASSERT_TRUE(aggregator->isInitialised());

    signIn();
    const auto logins = postedNamed(ChannelNotification::login);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].userInfo, loginSuccess);
    EXPECT_EQ(aggregator->userId(), "sub1");
    EXPECT_EQ(aggregator->userNickname(), "sub1");
    EXPECT_EQ(plugin->sessionId(), "sig1");
    // The flag is down again once the login is over; while it is up, another login() opens
    // nothing, and afterwards it opens the window anew, as the end of this test checks.
    EXPECT_FALSE(plugin->helper().hasShowLogin);
    EXPECT_EQ(plugin->helper().rzStatus, "2");
    // Starts as the opposite of the expected value, so the check passes only if the callback
    // really ran. The return value 0 is not the answer.
    bool loggedIn = false;
    EXPECT_EQ(plugin->isLogined([&](bool value) { loggedIn = value; }), 0);
    EXPECT_TRUE(loggedIn);
    // After a login, login opens the window again.
    aggregator->login();
    EXPECT_NE(PLLoginVC::shown(), nullptr);
    EXPECT_TRUE(plugin->helper().hasShowLogin);
}

TEST_F(ChannelPluginFlows, AWrongPasswordPostsNothingAndKeepsTheWindowTheOnlyOne)
{
    init();
    // Style 2 keeps the stored account from being sent by itself, so the one request counted below
    // is the one made from the fields.
    keepAccount(2);
    server.replyJson("login/dologin", R"({"z":0,"x":"密码错误"})");
    aggregator->login();
    PLLoginVC* screen = PLLoginVC::shown();
    ASSERT_TRUE(screen);
    EXPECT_EQ(requestsTo("login/dologin"), 0u) << "a logged-out account waits for input";
    screen->pwdView()->nameF()->setText("tester01");
    screen->pwdView()->pwdF()->setText("wrong-pw");
    screen->pwdView()->doLogin();
    ASSERT_TRUE(runUntilAnswered(runLoop));
    ASSERT_EQ(requestsTo("login/dologin"), 1u);
    // Gives anything delayed after the reply time to happen before checking that nothing was
    // posted.
    advance(3);
    // The one entry is the init notification; a refused password adds none.
    EXPECT_EQ(posted.size(), 1u) << posted.back().name;
    EXPECT_TRUE(plugin->helper().hasShowLogin);
    aggregator->login();
    EXPECT_EQ(PLLoginVC::shown(), screen);
    EXPECT_EQ(plugin->userId(), "");
}

TEST_F(ChannelPluginFlows, HeartbeatUserCentreLogoutAndPlatformLogout)
{
    init();
    signIn();
    TSQHelperBtn& helper = TSQHelperBtn::shared();
    ASSERT_TRUE(helper.isHeartbeatRunning());
    server.replyJson("login/setTime", R"({"z":1})");
    // The clock moves by exactly one interval, so exactly one heartbeat request is due.
    advance(TSQHelperBtn::heartbeatInterval);
    ASSERT_TRUE(runUntil([&] { return requestsTo("login/setTime") == 1; }));

    // The helper button opens the user centre the facade installed at
    // launch; its home page's logout ("注销", "-9") is a logout of the
    // channel and closes the user centre.
    helper.doShowHelperVC();
    // The path to the home page goes from the presented tab bar through the navigation controller
    // in tab 0 to its first page; each cast is checked before the next step uses it.
    auto* tabs = dynamic_cast<PLSuTabBarVC*>(root->presentedViewController());
    ASSERT_NE(tabs, nullptr);
    auto* homeTab = dynamic_cast<PLNavigationController*>(tabs->viewControllers().at(0).get());
    ASSERT_NE(homeTab, nullptr);
    auto* home = dynamic_cast<PLSuUserVC*>(homeTab->viewControllers().front().get());
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(runUntil([&] { return requestsTo("sdkhome/index") == 1; })) << "the home page asks for the account";
    ASSERT_TRUE(home->logoutBlock());
    // The block is called directly, and its effects are checked without running the loop: the user
    // centre is closed and the logout posted before it returns.
    home->logoutBlock()();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    auto logouts = postedNamed(ChannelNotification::logout);
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].userInfo, logoutInfo);
    EXPECT_EQ(plugin->userId(), "");
    EXPECT_EQ(plugin->helper().rzStatus, "0");
    EXPECT_FALSE(helper.isHeartbeatRunning());
    // The library has dropped its own copy of the user id as well, not only the plug-in.
    EXPECT_EQ(aggregator->userId(), "");

    // Sign in again, then the platform logout.
    PLLoginVC::dropShown();
    // signIn cannot be used a second time here: it expects exactly one login/dologin request, and
    // its last wait would be met at once by the first login's notification. The stored account is
    // not set again either, as the user-centre logout left it usable for an automatic login.
    server.replyJson("login/dologin", mainLogin);
    server.replyJson("Sdkmsg/getmsg", keptNotice);
    server.replyJson("login/xiaohao", oneSubAccount);
    server.replyJson("Index/adddllog", R"({"a":1,"b":"ok"})");
    aggregator->login();
    PLLoginVC* screen = PLLoginVC::shown();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(stepUntil([&] { return screen->subNameView() && !screen->subNameView()->dataSource().empty(); }));
    screen->subNameView()->didSelectRowAtIndexPath(*screen->subNameView()->tableView(), { 0, 0 });
    ASSERT_TRUE(stepUntil([&] { return postedNamed(ChannelNotification::login).size() == 2; }));
    ASSERT_TRUE(stepUntil([] { return PLLoginVC::shown() == nullptr; }));
    ASSERT_TRUE(helper.isHeartbeatRunning());

    server.replyJson("login/logout", R"({"z":1})");
    aggregator->logout();
    // Read straight after logout(), with no turn of the run loop: the notification and the cleared
    // state do not wait for the server's answer. The request itself is only awaited further down.
    logouts = postedNamed(ChannelNotification::logout);
    ASSERT_EQ(logouts.size(), 2u);
    EXPECT_EQ(logouts[1].userInfo, logoutInfo);
    EXPECT_EQ(plugin->userId(), "");
    EXPECT_EQ(plugin->userNick(), "");
    EXPECT_EQ(plugin->sessionId(), "");
    bool loggedIn = true;
    plugin->isLogined([&](bool value) { loggedIn = value; });
    EXPECT_FALSE(loggedIn);
    EXPECT_TRUE(helper.isHidden());
    EXPECT_FALSE(helper.isHeartbeatRunning());
    ASSERT_TRUE(runUntil([&] { return requestsTo("login/logout") == 1; }));
    EXPECT_EQ(lastRequestTo("login/logout")->field("z"), std::nullopt) << "scrambled, not a form";
    ShareVale& values = ShareVale::sharedInstance();
    // Unlike the user-centre logout, this one forgets the password and session and sets style 2,
    // so no automatic login can follow.
    EXPECT_EQ(values.loginStyle(), 2);
    EXPECT_EQ(values.passWord(), std::nullopt);
    EXPECT_EQ(values.sid(), std::nullopt);

    // The next login waits for input.
    aggregator->login();
    ASSERT_NE(PLLoginVC::shown(), nullptr);
    advance(3);
    // The two requests belong to the two sign-ins above; the login just made adds none, even after
    // 3 s.
    EXPECT_EQ(requestsTo("login/dologin"), 2u);
    EXPECT_EQ(postedNamed(ChannelNotification::login).size(), 2u);
}

TEST_F(ChannelPluginFlows, CoinOrdersPostTheirResultWithBothOrderIds)
{
    init();
    // "z" in the list names the pay way. In these tests 1 pays with coins through
    // Ttbpaynew/ttbnew, 2 opens a web page through H5pay/pay and 5 goes to Alipay through
    // Alipayapp/apppayios.
    order("6", R"({"code":1,"ttb":"125","data":[{"z":1}]})");
    PLNewPayVC& screen = payScreen();
    ASSERT_TRUE(lastRequestTo("pay/getPayWayios"));
    // The game gave "6"; the order holds it with two decimals.
    EXPECT_EQ(PLNewPayVC::order().amount, "6.00");
    // This is the library's own order id, handed to the platform with the order and given back as
    // "orderId" in the result. Its last part counts the orders: the next test gets -1, -2 and -3.
    EXPECT_EQ(PLNewPayVC::order().cpExtend, "12345678-1");
    EXPECT_EQ(PLNewPayVC::order().roleId, "role-7");
    EXPECT_EQ(PLNewPayVC::order().serverId, "s3");
    EXPECT_EQ(PLNewPayVC::order().productDesc, "60元宝");

    // Refused: -31 with the same ids; the screen stays for another try.
    server.replyJson("Ttbpaynew/ttbnew", R"({"z":3,"c":"余额不足"})");
    screen.payBtn()->tap();
    ASSERT_TRUE(runUntil([&] { return rechargeInfos().size() == 1; }));
    EXPECT_EQ(rechargeInfos()[0],
        R"({"msg":"recharge message","orderId":"12345678-1","cpOrderId":"cp-77","sdkOrderId":"","error":-31})");

    server.replyJson("Ttbpaynew/ttbnew", R"({"z":1,"c":"支付成功","b":"order-9"})");
    screen.payBtn()->tap();
    ASSERT_TRUE(runUntil([&] { return rechargeInfos().size() == 2; }));
    // The "order-9" of the reply does not appear: "sdkOrderId" stays empty on success too.
    EXPECT_EQ(rechargeInfos()[1],
        R"({"msg":"recharge message","orderId":"12345678-1","cpOrderId":"cp-77","sdkOrderId":"","error":0})");
    EXPECT_EQ(lastRequestTo("Ttbpaynew/ttbnew")->jsonText("p"), "60");
    // Success closes the pay screen, while the refusal before it left the screen open for the
    // second tap.
    EXPECT_EQ(PLNewPayVC::openScreen(), nullptr);
}

// The game orders again while its first order is open, and once more after
// the player left the first with its order request out: each recharge
// result comes once, with the ids of its own order.
TEST_F(ChannelPluginFlows, EachRechargeResultCarriesItsOwnOrdersIds)
{
    constexpr const char* coins = R"({"code":1,"ttb":"125","data":[{"z":1}]})";
    constexpr const char* paid = R"({"z":1,"c":"支付成功","b":"order-9"})";
    init();
    order("6", coins);
    PLNewPayVC& first = payScreen();
    // Ordering while the first screen is open is refused inside the call: -31 comes at once with
    // the new order's ids, and the first screen stays.
    order("30", coins, "cp-78");
    ASSERT_EQ(rechargeInfos().size(), 1u);
    EXPECT_EQ(rechargeInfos()[0],
        R"({"msg":"recharge message","orderId":"12345678-2","cpOrderId":"cp-78","sdkOrderId":"","error":-31})");
    EXPECT_EQ(PLNewPayVC::openScreen(), &first);

    server.replyJson("Ttbpaynew/ttbnew", R"({"z":3,"c":"余额不足"})");
    first.payBtn()->tap();
    ASSERT_TRUE(runUntil([&] { return rechargeInfos().size() == 2; }));
    // The refusal carries the ids of the order on screen, -1 and cp-77, although -2 was the latest
    // order made.
    EXPECT_EQ(rechargeInfos()[1],
        R"({"msg":"recharge message","orderId":"12345678-1","cpOrderId":"cp-77","sdkOrderId":"","error":-31})");

    // The server takes this request but holds the answer until releaseStalls(), so the player can
    // leave while the payment is out.
    ApiReply held = ApiReply::withJson(paid);
    held.fault = ApiReply::Fault::Stall;
    server.reply("Ttbpaynew/ttbnew", held);
    first.payBtn()->tap();
    // The count includes the refused attempt, so 2 means the held request has reached the server;
    // only then is the screen left.
    ASSERT_TRUE(runUntil([&] { return requestsTo("Ttbpaynew/ttbnew") == 2; }));
    first.backButton()->tap();
    runLoop.runUntilIdle();
    order("8", coins, "cp-79");
    PLNewPayVC& third = payScreen();
    // Replaces the held reply for later requests, so that the third order's payment is answered
    // without a stall.
    server.replyJson("Ttbpaynew/ttbnew", paid);
    server.releaseStalls();
    ASSERT_TRUE(runUntil([&] { return rechargeInfos().size() == 3; }));
    // The late answer still belongs to the first order, now without a screen. It is the third
    // result, so leaving the screen posted nothing itself, and the third order's screen is not
    // closed by it.
    EXPECT_EQ(rechargeInfos()[2],
        R"({"msg":"recharge message","orderId":"12345678-1","cpOrderId":"cp-77","sdkOrderId":"","error":0})");
    EXPECT_EQ(PLNewPayVC::openScreen(), &third);

    third.payBtn()->tap();
    ASSERT_TRUE(runUntil([&] { return rechargeInfos().size() == 4; }));
    EXPECT_EQ(rechargeInfos()[3],
        R"({"msg":"recharge message","orderId":"12345678-3","cpOrderId":"cp-79","sdkOrderId":"","error":0})");
    // Extra time for a repeated result to show up; the count must stay at one for each order and
    // one for the earlier refusal.
    advance(3);
    EXPECT_EQ(rechargeInfos().size(), 4u);
}

TEST_F(ChannelPluginFlows, AnAmountThatIsNotExactFailsAtOnce)
{
    init();
    // Three decimals, no number and an empty amount. "6.555" has no exact value in two decimals
    // and is refused, not rounded.
    for (const char* amount : { "6.555", "abc", "" }) {
        SCOPED_TRACE(amount);
        // Each case must count only its own result; this also drops the init notification.
        posted.clear();
        order(amount, R"({"code":1,"data":[{"z":1}]})");
        ASSERT_EQ(rechargeInfos().size(), 1u);
        EXPECT_NE(rechargeInfos()[0].find(R"("error":-31)"), std::string::npos);
        EXPECT_EQ(PLNewPayVC::openScreen(), nullptr);
    }
    runLoop.runUntilIdle();
    // Checked after the loop has run dry: not one of the three orders asked the server for pay
    // ways.
    EXPECT_EQ(requestsTo("pay/getPayWayios"), 0u);
}

TEST_F(ChannelPluginFlows, AWebPaymentIsConfirmedByThePoll)
{
    init();
    order("6.5", R"({"code":1,"data":[{"z":2}]})");
    PLNewPayVC& screen = payScreen();
    server.replyJson("H5pay/pay", R"({"z":1,"c":"http://127.0.0.1/pay/page","b":"ok"})");
    server.replyJson("Pay/getUserSuccess", R"({"z":1})");
    screen.payBtn()->tap();
    ASSERT_TRUE(runUntil([&] { return screen.webPayPage() != nullptr; }));
    // The web payment sends the money amount with two decimals, "6.50" for the game's "6.5"; the
    // coin payment sends "60" in the same field for an order of "6".
    EXPECT_EQ(lastRequestTo("H5pay/pay")->jsonText("p"), "6.50");
    // Stands for the player coming back to the game from the payment; the app becoming active is
    // what sets off the poll.
    NotificationCenter::defaultCenter().post(UIApplication::didBecomeActiveNotification);
    ASSERT_TRUE(stepUntil([&] { return requestsTo("Pay/getUserSuccess") >= 1 && !screen.isPolling(); }));
    // A confirmed payment is not yet reported; the result is posted only when the player taps the
    // notice's button to return to the game.
    EXPECT_TRUE(rechargeInfos().empty());
    tapNoticeGame(screen);
    ASSERT_EQ(rechargeInfos().size(), 1u);
    EXPECT_NE(rechargeInfos()[0].find(R"("error":0)"), std::string::npos);
}

TEST_F(ChannelPluginFlows, TheAlipayAnswerComesBackAsAURLOfThisGameOnly)
{
    init();
    // Another game's answer is ignored (the hand-over keeps what it had).
    const std::string before = toJsonText(PLPayPlug::sharedInstance().alipayResultDic());
    // The scheme ends in 9999 and not in this game's id, which alone marks the answer as another
    // game's.
    aggregator->openURLApplication("PlintoAliPayScheme9999://safepay/?resultStatus=4000&memo=other", nullptr);
    runLoop.runUntilIdle();
    EXPECT_EQ(toJsonText(PLPayPlug::sharedInstance().alipayResultDic()), before);

    order("6", R"({"code":1,"data":[{"z":5}]})");
    PLNewPayVC& screen = payScreen();
    server.replyJson("Alipayapp/apppayios", R"({"z":1,"c":"SIGNED"})");
    server.replyJson("Pay/getUserSuccess", R"({"z":1})");
    // 9000 is Alipay's result status for a successful payment.
    AlipayClient::defaultService().setOutcome(AlipayClient::Outcome { "9000", "" });
    screen.payBtn()->tap();
    ASSERT_TRUE(
        stepUntil([&] { return screen.noticeView() && !screen.isPolling() && requestsTo("Pay/getUserSuccess"); }));
    EXPECT_EQ(toJsonText(PLPayPlug::sharedInstance().alipayResultDic()), R"({"resultStatus":"9000","memo":""})");
    // The answer took the same way as any opened URL: through the library's application events and
    // on to the plug-in.
    EXPECT_EQ(aggregator->applicationEvents().back(), "openURLApplicationOptions");
    tapNoticeGame(screen);
    ASSERT_EQ(rechargeInfos().size(), 1u);
    EXPECT_NE(rechargeInfos()[0].find(R"("error":0)"), std::string::npos);
}

TEST_F(ChannelPluginFlows, TheQuickLoginIsTakenOnlyFromTheBoxApp)
{
    init();
    int quickLogins = 0;
    // The handler counts into a local variable, so the observer must be removed before the test
    // returns. The checks here are EXPECTs, which do not leave early, and the removal at the end
    // is reached.
    NotificationCenter::defaultCenter().addObserver(
        this, PLmsSDK::quickLoginNotification, nullptr, [&](const Notification&) { ++quickLogins; });
    // Three parts joined by "&": the marker, the percent-encoded user name and the password. The
    // name is expected back decoded, as "box玩家".
    const std::string url = std::string("PlintoAliPayScheme") + gameID + "://PLI_QUICK&box%E7%8E%A9%E5%AE%B6&pw-7";
    const std::string boxApp = PlatformSettings {}.boxAppIdentifier;
    // Each entry lacks something the accepted URL has: a known source app, this game's id in the
    // scheme, or the name and password parts. They run before the accepted URL, because that one
    // fills the stored name and password checked here.
    struct {
        const char* how;
        std::function<void()> open;
    } refused[] = {
        { "no source", [&] { aggregator->openURLApplication(url, nullptr); } },
        { "options without a source", [&] { aggregator->openURLApplicationOptions(url, nullptr, noOptions); } },
        { "another app",
            [&] {
                aggregator->openURLSourceApplicationApplicationAnnotation(url, "com.other.app", nullptr, noOptions);
            } },
        { "another game",
            [&] {
                aggregator->openURLSourceApplicationApplicationAnnotation(
                    "PlintoAliPayScheme1://PLI_QUICK&x&y", boxApp, nullptr, noOptions);
            } },
        { "one part",
            [&] {
                aggregator->openURLSourceApplicationApplicationAnnotation(
                    std::string("PlintoAliPayScheme") + gameID + "://PLI_QUICK", boxApp, nullptr, noOptions);
            } },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.how);
        c.open();
        EXPECT_EQ(ShareVale::sharedInstance().userName(), std::nullopt);
        EXPECT_EQ(ShareVale::sharedInstance().passWord(), std::nullopt);
        EXPECT_EQ(quickLogins, 0);
    }
    // The same URL as in the first three refused cases, now with the box app named as the source
    // in the options. The identifier is copied into the document through its allocator.
    JsonDocument options(rapidjson::kObjectType);
    options.AddMember("UIApplicationOpenURLOptionsSourceApplicationKey",
        JsonValue(boxApp.c_str(), options.GetAllocator()), options.GetAllocator());
    aggregator->openURLApplicationOptions(url, nullptr, options);
    EXPECT_EQ(ShareVale::sharedInstance().userName(), "box玩家");
    EXPECT_EQ(ShareVale::sharedInstance().passWord(), "pw-7");
    EXPECT_EQ(quickLogins, 1);
    NotificationCenter::defaultCenter().removeObserver(this);
}

} // namespace
} // namespace vorel::test

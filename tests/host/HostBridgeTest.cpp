// The host's launch and its message bridge, on the real embedding API with
// recording runtime services, the scripted channel and a reachability the test
// sets. Channel results and host handlers run on the main queue, so each step
// ends by serving the main run loop.
#include "host/AppDelegate.h"
#include "host/ApplicationEventRelay.h"
#include "host/HostObjectAnswers.h"
#include "host/ViewController.h"
#include "platform/alipay/AlipayClient.h"
#include "platform/channel/ChannelAggregator.h"
#include "platform/channel/ScriptedChannel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/reachability/ReachabilityFlags.h"
#include "platform/uikit/HeadlessAlertPresenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIPasteboard.h"
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/Log.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/BuiltinScriptSource.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/iOS/VorelNativeIOS.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "tests/host/HostTestRuntime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace vorel;
using vorel::test::HostTestServices;
using vorel::test::TempDir;

namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// The fixture keeps one launched host per test: a real AppDelegate and ChannelAggregator between a
// recording runtime (m_services, the game's side) and a scripted channel (the SDK's side). A test
// calls launch() first, plays messages with fromGame(), then reads what arrived in
// m_services->toGame, in m_channel or in m_alerts.
class HostBridge : public testing::Test {
protected:
    // Also called by hand from tests that launch more than once, after which gtest calls it again.
    // A second call does no harm, as it drops null pointers and resets globals already reset. It
    // leaves m_alerts alone, so an alert shown before it is still shown after it.
    void TearDown() override
    {
        // The delegate was built on the aggregator, so it goes first.
        m_delegate = nullptr;
        m_aggregator = nullptr;
        // Work still queued runs now, while the notification center, the alerts and the runtime
        // environment stand, instead of in the next test.
        RunLoop::main().runUntilIdle();
        // The environment, the runtime options and the log level belong to the process, not to the
        // fixture. Left as they are, they would leak into the next test: the login test, for one,
        // lowers the log level to 0.
        VorelNativePlayer_ios::setEnvironment({});
        RuntimeOptions::clear();
        setLogLevel(2);
    }

    // Where the game comes from. Remote waits for a reachable network, while Local and Package
    // start even with reachability flags of 0.
    enum class Entry { Remote, Local, Package };
    // Brings the host up as far as the main loop takes it, so on return the game has either
    // started or been held back by the init outcome or the network. The ASSERT inside ends this
    // function and not the test, so a test that needs a running game still checks started().
    void launch(
        ChannelOutcomes outcomes = {}, uint32_t reachability = ReachabilityFlag::reachable, Entry entry = Entry::Remote)
    {
        m_services = std::make_shared<HostTestServices>(reachability);
        VorelNativePlayer_ios::Environment environment;
        environment.services = m_services;
        environment.platform = std::make_shared<PlayerPlatform>();
        environment.paths = ApplicationPaths(m_dir.path() / "bundle", m_dir.path() / "data");
        // Set before the delegate exists, so that the player it launches runs on the recording
        // services and the temporary folders.
        VorelNativePlayer_ios::setEnvironment(std::move(environment));
        auto channel = std::make_unique<ScriptedChannel>(m_center, DispatchQueue::main(), std::move(outcomes));
        // Taken before the move on the next line hands the channel to the aggregator. The pointer
        // is good while m_aggregator lives: TearDown() destroys the channel without clearing it,
        // and the next launch() sets it anew.
        m_channel = channel.get();
        m_aggregator = std::make_unique<ChannelAggregator>(m_center, std::move(channel));
        HostSettings settings;
        settings.entryBaseUrl = "http://127.0.0.1:9/game/";
        settings.productKey = "12345678";
        settings.productCode = "12345678901234567890123456789012";
        // The pair given here is a runtime option: after the launch,
        // RuntimeOptions::get("jsConsole") answers "NO".
        m_delegate = std::make_unique<AppDelegate>(
            AppDelegate::Environment { m_center, *m_aggregator, m_alerts, m_pasteboard }, settings,
            std::vector<std::pair<std::string, std::string>> { { "jsConsole", "NO" } }, std::nullopt);
        // The kind of entry has to be known before the launch call below, because it decides
        // whether the start waits for the network.
        if (entry == Entry::Local)
            m_delegate->setEntryIsLocal();
        if (entry == Entry::Package)
            m_delegate->setEntryPackage((m_dir.path() / "game.zip").string());
        const JsonValue none;
        ASSERT_TRUE(m_delegate->applicationDidFinishLaunchingWithOptions(nullptr, none));
        // The channel reports its init result on the main queue, so the game starts in here and
        // not inside the launch call.
        settle();
    }
    // Serves the main loop until nothing is queued, including work that the served work queues
    // itself.
    static void settle() { RunLoop::main().runUntilIdle(); }
    // Plays one message from the game to the handler registered under `name`. Replies and channel
    // results are in place on return, since the loop has been served.
    void fromGame(const std::string& name, const std::string& value)
    {
        m_services->fromGame(name, value);
        settle();
    }
    bool started() const { return m_delegate->native()->gameStarted(); }
    // The texts of the alerts still on screen. Closed ones are gone from the list, so a test that
    // calls tapOk() after each alert can compare with exactly one message.
    std::vector<std::string> alertMessages() const
    {
        std::vector<std::string> messages;
        for (const auto& alert : m_alerts.shownAlerts())
            messages.push_back(alert->message());
        return messages;
    }
    // Closes the topmost alert as a player would, by its only button.
    void tapOk() { ASSERT_TRUE(m_alerts.tapButton("确定")); }

    TempDir m_dir;
    // Members die in reverse order of declaration, so the center, the alerts and the pasteboard
    // outlive the aggregator and the delegate that were given them, even if TearDown() did not
    // run.
    NotificationCenter m_center;
    HeadlessAlertPresenter m_alerts;
    UIPasteboard m_pasteboard; // the in-process store
    std::shared_ptr<HostTestServices> m_services;
    // Not owned: the aggregator holds the channel.
    ScriptedChannel* m_channel { nullptr };
    std::unique_ptr<ChannelAggregator> m_aggregator;
    std::unique_ptr<AppDelegate> m_delegate;
};

// Numbers and strings are mixed on purpose of coverage: serverID 7 and moneyNum 100 are JSON
// numbers that have to reach the channel as the texts "7" and "100", and amount 6.5 as "6.5".
const char* payMessage = R"({"serverName":"S1","roleName":"Ann","serverID":7,"roleID":"r-1","moneyNum":100,)"
                         R"("vip":"2","roleLevel":30,"guildName":"G","productId":"p-60","productName":"60 gems",)"
                         R"("orderID":"cp-1","moneyCount":60,"amount":6.5,"extension":"x=1"})";

} // namespace

TEST_F(HostBridge, ReadyLibraryStartsTheGameWithTheEntryPage)
{
    launch();
    EXPECT_TRUE(started());
    EXPECT_EQ(RuntimeOptions::get("Entry"), "http://127.0.0.1:9/game/index.html");
    EXPECT_EQ(RuntimeOptions::get("jsConsole"), "NO");
    // The comparison covers the order of registration too, so a handler added, dropped or moved in
    // the host changes this list.
    EXPECT_EQ(m_services->handlerNames,
        (std::vector<std::string> { "sendToNative", "@onState", "@onError", "@onJSError", "@onCopy",
            "initializationSDK", "onClickLogin", "onClickPay", "reportInfo", "RTObjCreate", "RTObjMsg",
            "RTObjDestroy" }));
    ASSERT_TRUE(m_delegate->loadingView());
    EXPECT_EQ(m_delegate->loadingView()->superview(), m_delegate->viewController()->view())
        << "the loading picture lies over the game's view";
    EXPECT_TRUE(m_alerts.shownAlerts().empty());
    EXPECT_TRUE(UIApplication::sharedApplication().isIdleTimerDisabled()) << "the screen stays on while the game runs";
    // Destroying the delegate has to give the idle timer back, as the application object is shared
    // and outlives it.
    m_delegate = nullptr;
    EXPECT_FALSE(UIApplication::sharedApplication().isIdleTimerDisabled());
}

TEST_F(HostBridge, InitFailureAlertsAndStartsNothing)
{
    ChannelOutcomes outcomes;
    outcomes.init = ChannelOutcomes::Init::Failed;
    launch(outcomes);
    EXPECT_FALSE(started());
    // A failed init stops the launch before a single message handler is registered, so the game's
    // side has nothing to call.
    EXPECT_TRUE(m_services->handlers.empty());
    EXPECT_EQ(alertMessages(), (std::vector<std::string> { "SDK初始化失败" }));
    const UIAlertController* alert = m_alerts.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title, "确定");
    EXPECT_EQ(alert->actions()[0].style, UIAlertAction::Style::Default);

    // The button only closes the alert: the game still does not start.
    EXPECT_FALSE(m_alerts.tapButton("取消"));
    tapOk();
    settle();
    EXPECT_TRUE(m_alerts.shownAlerts().empty());
    EXPECT_FALSE(started());
    EXPECT_TRUE(m_services->handlers.empty());
}

TEST_F(HostBridge, UnreachableNetworkStartsTheGameOnceAtTheFirstReachableState)
{
    launch({}, 0);
    EXPECT_FALSE(started());
    // A network that still needs a connection set up counts as unreachable, although its reachable
    // flag is set.
    m_services->reachability->setFlags(ReachabilityFlag::reachable | ReachabilityFlag::connectionRequired);
    settle();
    EXPECT_FALSE(started()) << "still not reachable";
    // No settle() before the next check: the flag change may queue the start but not run it inside
    // the callback.
    m_services->reachability->setFlags(ReachabilityFlag::reachable | ReachabilityFlag::isWWAN);
    EXPECT_FALSE(started()) << "the start is queued on the main queue";
    settle();
    EXPECT_TRUE(started());
    EXPECT_EQ(RuntimeOptions::get("Entry"), "http://127.0.0.1:9/game/index.html");

    // Later changes queue starts that the embedding API ignores.
    RuntimeOptions::set("Entry", "kept");
    // A start writes the entry address to "Entry", so the marker "kept" would be overwritten if
    // going offline and back online started the game a second time.
    m_services->reachability->setFlags(0);
    m_services->reachability->setFlags(ReachabilityFlag::reachable);
    settle();
    EXPECT_EQ(RuntimeOptions::get("Entry"), "kept");
}

// A game from this machine needs no network: the host's own loopback server
// or a package on disk starts at once on a machine that is offline.
TEST_F(HostBridge, ALocalGameStartsWithoutTheNetwork)
{
    // Each round is a launch of its own with flags of 0, hence the TearDown() by hand at its end.
    for (Entry entry : { Entry::Local, Entry::Package }) {
        SCOPED_TRACE(entry == Entry::Local ? "local page" : "package");
        launch({}, 0, entry);
        EXPECT_TRUE(started());
        TearDown();
    }
}

TEST_F(HostBridge, PadDevicesGetTheTabletPage)
{
    HostSettings settings;
    struct {
        std::optional<UserInterfaceIdiom> idiom;
        const char* url;
    } cases[] = { { UserInterfaceIdiom::Pad, "b/indexiPad.html" }, { UserInterfaceIdiom::Phone, "b/index.html" },
        { std::nullopt, "b/index.html" } };
    // Calls the address function directly, without a launch. The base "b/" is joined to the page
    // name as it stands, so it has to end in a slash; a device of unknown idiom gets the phone's
    // page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(entryUrlFor(settings, "b/", c.idiom), c.url);
    }
}

TEST_F(HostBridge, InitializationAndEchoAnswerTheGame)
{
    launch();
    fromGame("initializationSDK", "anything");
    fromGame("sendToNative", "hi \"there\"");
    // The init answer is the same whatever value the game sent. The echo is plain text and not
    // JSON, so its quotes come back without escapes.
    EXPECT_EQ(m_services->toGame,
        (Messages { { "onInitializeComplete", R"({"code":"0","gameVersion":"500.1"})" },
            { "sendToJS", "Native get message: hi \"there\"" } }));
    fromGame("@onCopy", "copied text");
    EXPECT_EQ(m_pasteboard.string(), "copied text");
}

TEST_F(HostBridge, LoginSendsTheUserToTheGameWithoutLoggingTheToken)
{
    ChannelOutcomes outcomes;
    outcomes.userId = "10086";
    outcomes.userNick = "A \"quoted\" \\ name";
    outcomes.sessionId = "secret-token-123";
    outcomes.channelType = "12";
    launch(outcomes);
    // At level 0 the capture also gets the detailed messages, the ones most likely to carry the
    // token.
    setLogLevel(0);
    vorel::test::LogCapture capture;
    fromGame("onClickLogin", "");
    const std::string logged = capture.take();

    EXPECT_FALSE(m_delegate->loadingView()) << "the login request hides the loading view";
    ASSERT_EQ(m_services->toGame.size(), 1u);
    EXPECT_EQ(m_services->toGame[0].first, "onUserInfo");
    // Compared as text to fix the order of members and the escapes, then parsed below to show that
    // the nick comes back unchanged. The token belongs in this message, though not in the log.
    EXPECT_EQ(m_services->toGame[0].second,
        R"({"uid":"10086","channelType":"12","userName":"A \"quoted\" \\ name","type":"3",)"
        R"("token":"secret-token-123","nativeType":"IOS","pfId":"10012"})");
    auto parsed = parseJson(m_services->toGame[0].second);
    ASSERT_TRUE(parsed);
    EXPECT_STREQ((*parsed)["userName"].GetString(), "A \"quoted\" \\ name");
    // These two finds show that the login was logged at all; without them an empty log would
    // satisfy the token check that follows.
    EXPECT_NE(logged.find("玩家数据=="), std::string::npos) << logged;
    EXPECT_NE(logged.find("登录成功通知"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("secret-token-123"), std::string::npos) << logged;
}

TEST_F(HostBridge, FailedLoginWaitsForTheGamesNextRequest)
{
    struct {
        ChannelOutcomes::Login outcome;
        const char* alert;
    } cases[] = { { ChannelOutcomes::Login::Failed, "游戏登录失败----1" },
        { ChannelOutcomes::Login::Cancelled, "游戏登录失败----2" } };
    // The number at the end of the alert tells the outcomes apart: 1 for a failed login, 2 for a
    // cancelled one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert);
        ChannelOutcomes outcomes;
        outcomes.login = c.outcome;
        launch(outcomes);
        fromGame("onClickLogin", "");
        settle();
        EXPECT_EQ(m_channel->loginRequests(), 1) << "no login of its own after a failure";
        EXPECT_EQ(alertMessages(), (std::vector<std::string> { c.alert }));
        EXPECT_TRUE(m_services->toGame.empty());

        // The same channel now succeeds, so the second request shows that a failure leaves the
        // bridge ready for another login.
        outcomes.login = ChannelOutcomes::Login::Ok;
        m_channel->setOutcomes(outcomes);
        fromGame("onClickLogin", "");
        EXPECT_EQ(m_channel->loginRequests(), 2);
        ASSERT_EQ(m_services->toGame.size(), 1u);
        EXPECT_EQ(m_services->toGame[0].first, "onUserInfo");
        TearDown();
        // The alerts outlive TearDown(). Left open, this one would stand beside the next round's
        // alert and the comparison with a single message would not hold.
        tapOk();
    }
}

TEST_F(HostBridge, LogoutReachesTheGameAsAnEmptyOnLogout)
{
    launch();
    fromGame("onClickLogin", "");
    // Drops the onUserInfo of the login, so that what follows is the logout's alone.
    m_services->toGame.clear();
    m_aggregator->logout();
    settle();
    EXPECT_EQ(m_services->toGame, (Messages { { "onLogout", "" } }));

    ChannelOutcomes failing;
    failing.logout = ChannelOutcomes::Logout::Failed;
    m_channel->setOutcomes(failing);
    m_aggregator->logout();
    settle();
    // Still the one onLogout from before: a failed logout shows an alert and sends the game
    // nothing.
    EXPECT_EQ(m_services->toGame.size(), 1u);
    EXPECT_EQ(alertMessages(), (std::vector<std::string> { "注销失败----1" }));
}

TEST_F(HostBridge, PayKeepsTheExactAmount)
{
    launch();
    fromGame("onClickPay", payMessage);
    ASSERT_EQ(m_channel->orders().size(), 1u);
    const auto& order = m_channel->orders()[0];
    EXPECT_EQ(order.product.amount, "6.5");
    EXPECT_EQ(order.product.count, 60);
    EXPECT_EQ(order.product.goodsID, "p-60");
    EXPECT_EQ(order.product.productName, "60 gems");
    EXPECT_EQ(order.product.productOrderID, "cp-1");
    EXPECT_EQ(order.product.extrasParams, "x=1");
    EXPECT_EQ(order.role.serverId, "7");
    EXPECT_EQ(order.role.gameRoleName, "Ann");
    EXPECT_EQ(order.role.gameUserBalance, "100");
    EXPECT_EQ(order.role.gameUserLevel, "30");
    EXPECT_EQ(order.role.partyName, "G");
    EXPECT_TRUE(m_alerts.shownAlerts().empty());
    EXPECT_TRUE(m_services->toGame.empty()) << "pay results never reach the game";

    // The amount keeps the characters the game wrote, quoted or not. Read as a floating-point
    // number, 12.30 would come out as 12.3 and lose its last digit.
    struct {
        const char* amount;
        const char* sent;
    } cases[] = { { "6", "6" }, { "\"0.01\"", "0.01" }, { "12.30", "12.30" }, { "\"648\"", "648" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        fromGame("onClickPay", std::string(R"({"orderID":"o","amount":)") + c.amount + "}");
        // Orders pile up over the one launch, so the newest is the one for this case.
        EXPECT_EQ(m_channel->orders().back().product.amount, c.sent);
    }
}

TEST_F(HostBridge, PayRefusesAnAmountThatIsNotADecimal)
{
    launch();
    // In turn: a sign, an exponent, a word, a point with no digit after it, and three JSON types
    // that are neither number nor string.
    for (const char* amount : { "-6.5", "6.5e1", "\"six\"", "\"6.\"", "null", "[6]", "true" }) {
        SCOPED_TRACE(amount);
        fromGame("onClickPay", std::string(R"({"orderID":"o","amount":)") + amount + "}");
        EXPECT_TRUE(m_channel->orders().empty());
        EXPECT_EQ(alertMessages(), (std::vector<std::string> { "支付参数错误！" }));
        // Closing the alert each time lets the next round expect exactly one.
        tapOk();
    }
    fromGame("onClickPay", R"({"orderID":"o"})");
    EXPECT_TRUE(m_channel->orders().empty()) << "no amount, no order";
    tapOk();

    // A message that is no JSON is only logged; an array is a parameter error.
    fromGame("onClickPay", "{not json");
    EXPECT_TRUE(m_alerts.shownAlerts().empty());
    fromGame("onClickPay", "[1,2]");
    EXPECT_EQ(alertMessages(), (std::vector<std::string> { "支付参数错误！" }));
}

TEST_F(HostBridge, ProductListChannelsPayForTheProductList)
{
    ChannelOutcomes outcomes;
    // On this channel type the goods ID is a fixed text and does not come from the message, which
    // here has no productId at all.
    outcomes.channelType = "9999";
    launch(outcomes);
    fromGame("onClickPay", R"({"orderID":"o","amount":1})");
    ASSERT_EQ(m_channel->orders().size(), 1u);
    EXPECT_EQ(m_channel->orders()[0].product.goodsID, "productlist.name");
}

TEST_F(HostBridge, RoleReportsByDataType)
{
    launch();
    struct {
        const char* dataType;
        bool reported;
        // Type 12, as a number or as text, reports a newly created role; 4 and 1000 report an
        // existing one; other values, null among them, report nothing.
        bool isCreate;
    } cases[] = { { "12", true, true }, { "4", true, false }, { "1000", true, false }, { "\"12\"", true, true },
        { "5", false, false }, { "null", false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataType);
        // Reports add up over the cases, so each case checks the growth: one more if reported,
        // none otherwise.
        const size_t before = m_channel->roleReports().size();
        fromGame("reportInfo",
            std::string(R"({"dataType":)") + c.dataType + R"(,"roleID":"r9","roleCreateTime":1700000000,"vip":3})");
        ASSERT_EQ(m_channel->roleReports().size(), before + (c.reported ? 1 : 0));
        if (!c.reported)
            continue;
        const auto& report = m_channel->roleReports().back();
        EXPECT_EQ(report.isCreate, c.isCreate);
        EXPECT_EQ(report.role.gameRoleID, "r9");
        EXPECT_EQ(report.role.roleCreatTime, "1700000000");
        EXPECT_EQ(report.role.vipLevel, "3");
        // The message has no fight power, and here the default is "0", unlike the empty text of
        // the server name below.
        EXPECT_EQ(report.role.fightPower, "0");
        EXPECT_EQ(report.role.serverName, "") << "a missing member is empty text";
    }
    fromGame("reportInfo", "[12]");
    EXPECT_TRUE(m_alerts.shownAlerts().empty()) << "role-report errors are only logged";
}

TEST_F(HostBridge, LifeCycleIsForwardedAndPausesTheGame)
{
    launch();
    const JsonValue none;
    m_delegate->applicationWillResignActive(nullptr);
    m_delegate->applicationDidEnterBackground(nullptr);
    // Two callbacks came in, yet the depth is 1: resigning and entering the background together
    // pause once. The single resume on returning to the foreground therefore brings it back to 0.
    EXPECT_EQ(m_delegate->native()->player()->getContext()->pauseDepth, 1);
    m_delegate->applicationWillEnterForeground(nullptr);
    EXPECT_EQ(m_delegate->native()->player()->getContext()->pauseDepth, 0);
    m_delegate->applicationDidBecomeActive(nullptr);
    EXPECT_TRUE(m_delegate->applicationHandleOpenURL(nullptr, "app://a"));
    EXPECT_TRUE(m_delegate->applicationOpenURLOptions(nullptr, "app://b", none));
    EXPECT_TRUE(m_delegate->applicationOpenURLSourceApplicationAnnotation(nullptr, "app://c", "src", none));
    m_delegate->applicationWillTerminate(nullptr);
    // One event for each of the eight calls above, in call order; the launch itself leaves none.
    EXPECT_EQ(m_aggregator->applicationEvents(),
        (std::vector<std::string> { "applicationWillResignActive", "applicationDidEnterBackground",
            "applicationWillEnterForeground", "applicationDidBecomeActive", "openURLApplication",
            "openURLApplicationOptions", "openURLSourceApplicationApplicationAnnotation",
            "applicationWillTerminate" }));
    EXPECT_EQ(m_channel->openedUrls(), (std::vector<std::string> { "app://a", "app://b", "app://c" }));

    m_delegate->applicationDidReceiveMemoryWarning(nullptr);
    EXPECT_EQ(alertMessages(), (std::vector<std::string> { "手机内存已满，请及时释放内存,否则游戏会有闪退风险！" }));
    EXPECT_EQ(m_delegate->native()->player()->getContext()->pauseDepth, 0);
}

TEST_F(HostBridge, URLsHandedToTheApplicationReachTheDelegateLaterOnTheMainQueue)
{
    launch();
    // The relay holds the delegate by way of the main queue, so nothing it is given arrives before
    // settle().
    auto relay = std::make_unique<ApplicationEventRelay>(m_center, *m_delegate, DispatchQueue::main());
    // The Alipay stand-in answers an order through the application's URL path.
    AlipayClient alipay(DispatchQueue::main(), [&](const std::string& url) { relay->openURL(url); });
    alipay.setOutcome(AlipayClient::Outcome { "9000", "" });
    alipay.payOrderFromSchemeCallback("SIGNED", "PlintoAliPayScheme1089", nullptr);
    relay->openURL("PLI_QUICK://open");
    EXPECT_TRUE(m_channel->openedUrls().empty()) << "never from inside the call";
    settle();
    ASSERT_EQ(m_channel->openedUrls().size(), 2u);
    // Opened second but delivered first: the payment's answer reaches the relay through a later
    // callback, behind the URL handed over directly.
    EXPECT_EQ(m_channel->openedUrls()[0], "PLI_QUICK://open");
    // rfind with position 0 tests for a prefix, leaving the rest of the result address open.
    EXPECT_EQ(m_channel->openedUrls()[1].rfind("PlintoAliPayScheme1089://safepay/?resultStatus=9000", 0), 0u);
    EXPECT_EQ(m_aggregator->applicationEvents().back(), "openURLApplicationOptions");

    // A URL still queued when the relay goes is dropped.
    relay->openURL("app://late");
    relay = nullptr;
    settle();
    EXPECT_EQ(m_channel->openedUrls().size(), 2u);
}

TEST_F(HostBridge, UnservedOneShotHostObjectsFailAtOnce)
{
    launch();
    // The mini-game shim, from the program's own bundle, in the running context.
    iOSNativeContext& context = *m_delegate->native()->player()->getContext();
    ScriptEngine& engine = *context.scriptEngine;
    std::unique_ptr<BuiltinScriptSource> builtins = BuiltinScriptSource::createBundled();
    ASSERT_TRUE(builtins->inflate());
    const BuiltinScript shim = builtins->script(BuiltinScriptId::MiniGameShim);
    engine.loadScript(shim.text, shim.sourceName, 0);
    // Runs a script in the game's global context and returns its value as text.
    auto text = [&](const char* source) {
        return jsValueToStdString(engine.globalContext(), engine.evaluate(source, "test.js").jsValue());
    };
    // Records the names of the host-object messages the shim sends, in order, to show at the end
    // which objects were created and destroyed.
    std::vector<std::string> toHost;
    NotificationCenter::defaultCenter().addObserver(
        &toHost, ExternalInterface::notificationName, nullptr, [&toHost](const Notification& notification) {
            const JsonValue& info = notification.userInfo;
            const std::string_view name = info["name"].GetString();
            if (std::string_view(info["op"].GetString()) == "callnative" && name.starts_with("RTObj"))
                toHost.emplace_back(name);
        });

    text("var got = []; wx.login({ success: function (r) { got.push('success'); },"
         " fail: function (r) { got.push('fail ' + r.errMsg); },"
         " complete: function (r) { got.push('complete ' + r.errMsg); } });"
         "var button = wx.createGameClubButton({ type: 'text', text: 'club' });");
    settle();
    // The login is the first object made, hence obj 1. Its failure goes out during settle() as a
    // message to the game; the script has not seen it yet.
    EXPECT_EQ(m_services->toGame,
        (Messages { { "RTObjMsg", R"({"obj":1,"cmd":"fail","data":{"errMsg":"Login@ not supported"}})" } }))
        << "the button is long-lived: no answer";
    AsyncTaskPool::runMainThreadCallbacks(); // the runtime's delivery to the script
    EXPECT_EQ("fail Login@ not supported,complete Login@ not supported", text("got.join()"));
    settle();
    // Two creations, the login and the button, but one destruction: the login object is released
    // once it has been answered, while the unanswered button stays.
    EXPECT_EQ(toHost, (std::vector<std::string> { "RTObjCreate", "RTObjCreate", "RTObjDestroy" }));
    // The default center outlives this test, and the observer writes to a local vector, so it has
    // to be removed before the vector goes.
    NotificationCenter::defaultCenter().removeObserver(&toHost);
}

TEST(HostObjectAnswers, OnlyOneShotTypesAreAnswered)
{
    struct {
        const char* create;
        const char* answer; // empty: none
    } cases[] = {
        { R"({"type":"ShowModal@","obj":4,"data":{"title":"t"}})",
            R"({"obj":4,"cmd":"fail","data":{"errMsg":"ShowModal@ not supported"}})" },
        { R"({"type":"custom.rank","obj":5,"data":{}})",
            R"({"obj":5,"cmd":"fail","data":{"errMsg":"custom.rank not supported"}})" },
        { R"({"type":"BannerAd","obj":6,"data":{}})", "" },
        { R"({"type":"UpdateManager","obj":7})", "" },
        { R"({"type":"Login@"})", "" },
        { R"({"type":7,"obj":1})", "" },
        { "not json", "" },
    };
    // An absent answer reads as "" here. Besides the long-lived types, that covers a create
    // message without an "obj" to address, one whose type is no string, and text that does not
    // parse.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.create);
        EXPECT_EQ(c.answer, unservedHostObjectAnswer(c.create).value_or(""));
    }
}

// The platform-coin shop in the real host as a player reaches it, scripted
// with PlayerScript against the loopback platform API: signed in by touches
// and typed text, the user centre opened with the helper button, the shop
// opened by the "充值" beside the coin balance on 我的, or by the one on the
// coin bills. A preset bought with WeChat: the web pay page, left by its back
// button, reloads the balance, which 我的 shows on the way back while its
// own reload is still out. A typed "abc" is refused with a toast and sends
// nothing; a typed 25 bought with Alipay ends in the app's "充值成功" and
// the reloaded balance. The shop is drawn whole, headless and in a window on
// Xvfb, at 960x540 and 375x667.
#include "platform/alipay/AlipayClient.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/pay/PLSuPtbVC.h"
#include "plsdk/pay/PLWebPayVC.h"
#include "plsdk/ucenter/PLSuBillVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "tests/host/PlayerFlowRun.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sstream>

namespace vorel::test {
namespace {

constexpr const char* balanceReload = "Ttbpay/getTTB";
constexpr const char* wxPurchase = "Wxh5ptb/wxpay";
constexpr const char* alipayPurchase = "Alipay/alipay";

// 我的's record for the player, with `money` coins.
std::string homeReply(const std::string& money)
{
    return R"({"a":1,"c":{"uinfo":{"nicename":"逍遥","user_login":"player8","avatar":"","money":")" + money
        + R"(","djq":"5","starcoin":"30","ismobile":0,"id_card":0,"weidu":0},"coupon":{"money":"8","count":1}}})";
}

PLSuUserVC* home()
{
    return tabRoot<PLSuUserVC>(0);
}

UINavigationController* homeNavigation()
{
    PLSuUserVC* page = home();
    return page ? page->navigationController() : nullptr;
}

// The screen on top of 我的's navigation, when it is a `Screen`.
template <typename Screen> Screen* onTop()
{
    UINavigationController* navigation = homeNavigation();
    return navigation ? dynamic_cast<Screen*>(navigation->topViewController()) : nullptr;
}

// Whether the shop on top has the preset tagged `tag` chosen.
bool priceChosen(int64_t tag)
{
    PLSuPtbVC* shop = onTop<PLSuPtbVC>();
    return shop && shop->priceBtn() && shop->priceBtn() == shop->priceButtonWithTag(tag);
}

std::string textOf(const UILabel* label)
{
    return label ? label->text() : std::string();
}

std::string describe(CGRect r)
{
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
    return out.str();
}

// Where the shop's parts stand in the window, and the window's size.
struct ShopParts {
    CGSize window {};
    std::vector<std::pair<std::string, CGRect>> parts;
};

ShopParts partsOf(PLSuPtbVC& shop)
{
    ShopParts found;
    UIView* view = shop.viewIfLoaded();
    if (!view || !view->window())
        return found;
    found.window = { view->window()->bounds().width, view->window()->bounds().height };
    const auto add = [&](const std::string& what, UIView* part) {
        if (part)
            found.parts.emplace_back(what, part->convertRectToWindow(part->bounds()));
    };
    add("the back button", PLNavigationController::backButtonOf(&shop));
    for (int64_t tag = PLSuPtbVC::firstPriceTag; tag < PLSuPtbVC::firstPriceTag + 6; ++tag)
        add("the preset tagged " + std::to_string(tag), shop.priceButtonWithTag(tag));
    add("the amount field", shop.priceF());
    add("Alipay", view->findViewByIdentifier("ptbAlipay"));
    add("WeChat", view->findViewByIdentifier("ptbWx"));
    return found;
}

// Each part lies inside the window and shows ink there.
void expectDrawnWhole(const ShopParts& shown, const Screenshot& shot)
{
    ASSERT_EQ(shown.parts.size(), 10u) << "the back button, six presets, the field and two pay ways";
    ASSERT_EQ(shot.width, int(shown.window.width));
    for (const auto& [what, rect] : shown.parts) {
        SCOPED_TRACE(what + " at " + describe(rect));
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        EXPECT_LE(rect.x + rect.width, shown.window.width);
        EXPECT_LE(rect.y + rect.height, shown.window.height);
        // Text, borders or marks, darker than the page's light grey.
        EXPECT_GT(inkBox(shot, rect, 230).width, 0) << "nothing drawn there";
    }
}

// A window size, headless or in a window on Xvfb.
struct ShopRun {
    CGSize size;
    bool inAWindow;
};

void PrintTo(const ShopRun& run, std::ostream* out)
{
    *out << run.size.width << "x" << run.size.height << (run.inAWindow ? " in a window" : " headless");
}

std::string nameOf(const testing::TestParamInfo<ShopRun>& info)
{
    const CGSize size = info.param.size;
    return (info.param.inAWindow ? "InAWindow" : "Headless") + std::to_string(int(size.width)) + "x"
        + std::to_string(int(size.height));
}

// One display for every run in a window: the web view's toolkit keeps the
// display it first met.
XSession& sharedX()
{
    static XSession session;
    return session;
}

// Runs `body` with a flow at the run's size: headless without a display,
// or on the shared X display with X events.
template <typename Body> void withFlow(const ShopRun& run, Body body)
{
    std::unique_ptr<WithoutDisplay> withoutDisplay;
    if (!run.inAWindow)
        withoutDisplay = std::make_unique<WithoutDisplay>();
    else if (!sharedX().unavailable().empty())
        GTEST_SKIP() << sharedX().unavailable();
    FlowRun flow("", !run.inAWindow);
    if (run.inAWindow)
        flow.script.useX(sharedX().input());
    flow.options.screenWidth = int(run.size.width);
    flow.options.screenHeight = int(run.size.height);
    body(flow);
}

class CoinShopHost : public testing::TestWithParam<ShopRun> { };

// From 我的 by its "充值": the shop shows the record's balance (the first
// reload is refused). 30 yuan with WeChat; the page left by its back button
// reloads the balance to 150, and back on 我的, whose own reload is held,
// the figure is the shop's.
TEST_P(CoinShopHost, APresetBoughtWithWeChatShowsTheReloadedBalanceOnTheHomePage)
{
    withFlow(GetParam(), [](FlowRun& flow) {
        TestHttpServer pages;
        pages.route("/wx", TestResponse::withBody("<p>wx</p>"));
        flow.server.replyJson(PLSuUserVC::homePath, homeReply("120"));
        ApiReply heldHome = ApiReply::withJson(homeReply("150"));
        heldHome.fault = ApiReply::Fault::Stall;
        flow.server.reply(PLSuUserVC::homePath, heldHome);
        flow.server.replyJson(balanceReload, R"({"z":0,"b":"999"})");
        flow.server.replyJson(balanceReload, R"({"z":1,"b":"150"})");
        flow.server.replyJson(wxPurchase, R"({"z":1,"c":")" + pages.url("/wx") + R"(","b":"ok"})");

        std::string shopBalance, shopTitle, homeOnReturn;
        ShopParts shown;
        Screenshot shot;
        bool pageWasOnTop = false;
        flow.signIn();
        openUserCentre(flow.script);
        flow.script.waitFor("我的's balance", [] { return home() && textOf(home()->ptbL()) == "120"; })
            .tap("PLSuUserVC.recharge")
            .waitFor("the shop", [] { return onTop<PLSuPtbVC>() != nullptr; })
            .waitForRequest(flow.server, balanceReload)
            .then([&] {
                PLSuPtbVC* shop = onTop<PLSuPtbVC>();
                shopBalance = textOf(shop->ptbL());
                shopTitle = shop->title();
                shown = partsOf(*shop);
            })
            .screenshot(shot)
            // The player sees each choice marked before going on (in a
            // window, the clicks arrive later than the wheel that scrolls to
            // the buy button).
            .tap("30元")
            .waitFor("30 chosen", [] { return priceChosen(PLSuPtbVC::firstPriceTag + 1); })
            .tap("微信支付")
            .waitFor("WeChat chosen",
                [] {
                    PLSuPtbVC* shop = onTop<PLSuPtbVC>();
                    return shop && shop->nowBtn() && shop->nowBtn() != shop->alipayBtn();
                })
            .tap("立即充值")
            .waitForRequest(flow.server, wxPurchase)
            .waitFor("the web pay page",
                [] {
                    PLSuPtbVC* shop = onTop<PLSuPtbVC>();
                    return !shop && onTop<PLWebPayVC>();
                })
            .then([&] { pageWasOnTop = onTop<PLWebPayVC>() == homeNavigation()->topViewController(); })
            .waitFor("the order's page requested", [&] { return !pages.requests().empty(); })
            .tapView("the web pay page's back button",
                [] {
                    PLWebPayVC* page = onTop<PLWebPayVC>();
                    return page ? page->backButton() : nullptr;
                })
            .waitFor("the reloaded balance in the shop",
                [] {
                    PLSuPtbVC* shop = onTop<PLSuPtbVC>();
                    return shop && textOf(shop->ptbL()) == "150";
                })
            .tapView("the shop's back button",
                [] {
                    PLSuPtbVC* shop = onTop<PLSuPtbVC>();
                    return shop ? PLNavigationController::backButtonOf(shop) : nullptr;
                })
            .waitFor("我的 again", [] { return onTop<PLSuUserVC>() != nullptr; })
            .waitForRequest(flow.server, PLSuUserVC::homePath, 2)
            .then([&] {
                homeOnReturn = textOf(home()->ptbL());
                flow.server.releaseStalls();
            });
        const testing::AssertionResult ran = flow.run();
        flow.server.releaseStalls();
        ASSERT_TRUE(ran);

        EXPECT_EQ(shopTitle, "平台币充值");
        EXPECT_EQ(shopBalance, "120") << "the balance of 我的's record";
        expectDrawnWhole(shown, shot);
        EXPECT_TRUE(pageWasOnTop);
        const auto purchases = flow.requestsTo(wxPurchase);
        ASSERT_EQ(purchases.size(), 1u);
        EXPECT_EQ(purchases[0].jsonText("z"), "wx");
        EXPECT_EQ(purchases[0].jsonText("b"), "30");
        EXPECT_EQ(purchases[0].jsonText("c"), typedName);
        const auto reloads = flow.requestsTo(balanceReload);
        ASSERT_EQ(reloads.size(), 2u) << "on opening, and on leaving the web pay page";
        EXPECT_EQ(reloads[1].jsonText("b"), typedName);
        EXPECT_EQ(homeOnReturn, "150") << "the shop's reload, before 我的's own reload is answered";
    });
}

// From the coin bills by their "充值": a typed "abc" toasts "请输入有效金额"
// and sends nothing; then a typed 25, bought with Alipay, which the app pays:
// "充值成功", and the balance reloads in the shop and on 我的.
TEST_P(CoinShopHost, FromTheBillsATypedAmountIsCheckedThenBoughtWithAlipay)
{
    withFlow(GetParam(), [](FlowRun& flow) {
        flow.server.replyJson(PLSuUserVC::homePath, homeReply("120"));
        flow.server.replyJson("Userexpand/getptblog", R"({"a":1,"c":{"lists":[],"now_page":1,"total_page":1}})");
        flow.server.replyJson(balanceReload, R"({"z":0,"b":"999"})");
        flow.server.replyJson(balanceReload, R"({"z":1,"b":"145"})");
        flow.server.replyJson(alipayPurchase, R"({"z":1,"b":"ok","c":"order-string","d":"order-7"})");

        std::string billsTitle, homeAfter;
        size_t sentAfterAbc = 0;
        bool toastSeen = false, successSeen = false;
        flow.signIn();
        openUserCentre(flow.script);
        flow.script.waitFor("我的's balance", [] { return home() && textOf(home()->ptbL()) == "120"; })
            .tap("PLSuUserVC.ptbBtn")
            .waitFor("the coin bills",
                [] {
                    PLSuBillVC* bills = onTop<PLSuBillVC>();
                    return bills && bills->isPtb();
                })
            .then([&] { billsTitle = onTop<PLSuBillVC>()->navTitleL()->text(); })
            .tap("PLSuBillVC.recharge")
            .waitFor("the shop", [] { return onTop<PLSuPtbVC>() != nullptr; })
            .waitForRequest(flow.server, balanceReload)
            .tap("ptbPriceField")
            .type("abc")
            .tap("立即充值")
            .waitFor("the toast", [] { return PlayerScript::findShown("请输入有效金额") != nullptr; })
            .then([&] {
                toastSeen = true;
                sentAfterAbc = flow.requestsTo(alipayPurchase).size() + flow.requestsTo(wxPurchase).size();
                AlipayClient::defaultService().setOutcome(AlipayClient::Outcome { "9000", "" });
            })
            // A preset empties the field; typing there again drops the preset.
            .tap("10元")
            .waitFor("10 chosen and the field emptied",
                [] {
                    PLSuPtbVC* shop = onTop<PLSuPtbVC>();
                    return priceChosen(PLSuPtbVC::firstPriceTag) && shop->priceF()->text().empty();
                })
            .tap("ptbPriceField")
            .type("25")
            .tap("立即充值")
            .waitForRequest(flow.server, alipayPurchase)
            .waitFor("the app's answer", [] { return PlayerScript::findShown("充值成功") != nullptr; })
            .then([&] { successSeen = true; })
            .waitFor("the reloaded balance in the shop",
                [] {
                    PLSuPtbVC* shop = onTop<PLSuPtbVC>();
                    return shop && textOf(shop->ptbL()) == "145";
                })
            .then([&] {
                homeAfter = textOf(home()->ptbL());
                AlipayClient::defaultService().reset();
            });
        const testing::AssertionResult ran = flow.run();
        AlipayClient::defaultService().reset();
        ASSERT_TRUE(ran);

        EXPECT_EQ(billsTitle, "平台币明细");
        EXPECT_TRUE(toastSeen);
        EXPECT_EQ(sentAfterAbc, 0u) << "\"abc\" buys nothing";
        EXPECT_TRUE(successSeen);
        const auto purchases = flow.requestsTo(alipayPurchase);
        ASSERT_EQ(purchases.size(), 1u);
        EXPECT_EQ(purchases[0].jsonText("z"), "zfb");
        EXPECT_EQ(purchases[0].jsonText("b"), "25.0");
        EXPECT_TRUE(flow.requestsTo(wxPurchase).empty());
        EXPECT_EQ(flow.requestsTo(balanceReload).size(), 2u) << "on opening, and on \"充值成功\"";
        EXPECT_EQ(homeAfter, "145") << "我的 follows the shop's reload";
    });
}

// The runs in a window go last, on one display.
INSTANTIATE_TEST_SUITE_P(Sizes, CoinShopHost,
    testing::Values(ShopRun { { 960, 540 }, false }, ShopRun { { 375, 667 }, false }, ShopRun { { 960, 540 }, true },
        ShopRun { { 375, 667 }, true }),
    nameOf);

} // namespace
} // namespace vorel::test

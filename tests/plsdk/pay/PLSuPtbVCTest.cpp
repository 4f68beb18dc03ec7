// The platform-coin shop on the SDK bundle's own storyboard, against the
// loopback platform API: the presets and typed amounts it sends, the amounts
// it refuses, the Alipay purchase that reloads the balance only on
// "充值成功", the WeChat purchase whose page reloads it when the player
// leaves, refusals as toasts, and balance replies that change nothing.
#include "plsdk/pay/PLSuPtbVC.h"
#include "platform/alipay/AlipayClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/pay/PLPayPlug.h"
#include "plsdk/pay/PLWebPayVC.h"
#include "tests/plsdk/core/Toasts.h"
#include "tests/plsdk/pay/PayTestSession.h"
#include "tests/support/TestHttpServer.h"

namespace vorel::test {
namespace {

// Presents the real shop screen and works it as a player would, by tapping buttons and typing,
// then checks the requests that reach the loopback server and what the labels and toasts show.
// open() has to come first: it sets the balance reply, gives the shop its player record and waits
// out the opening balance request. That request counts as the first in every later balance count,
// so a reload shows as the second. `refreshed` collects the balances the shop passes on to its
// owner.
class PLSuPtbVCTest : public PayScreenTest {
protected:
    // Presents the shop for a player with 12 coins; the first balance reply is `balance`.
    void open(const std::string& balance = R"({"z":0,"b":"999"})")
    {
        // The shop asks for the balance as it is shown, so the reply must be set before it is
        // presented.
        server.replyJson("Ttbpay/getTTB", balance);
        shop = std::make_shared<PLSuPtbVC>();
        JsonDocument record;
        record.Parse(R"({"avatar":"","money":"12"})");
        shop->setDataDic(record);
        shop->setDoRefreshBlock([this](const std::string& balance) { refreshed.push_back(balance); });
        host->presentViewController(std::make_shared<PLBaseNav>(shop), false);
        ASSERT_TRUE(runUntil([&] { return balanceRequests() == 1; }));
        // Lets the opening reply be handled before a test changes the replies, so the two cannot
        // be mixed up.
        settle();
    }
    size_t balanceRequests() { return requestsTo("Ttbpay/getTTB").size(); }
    UIButton* button(const char* identifier)
    {
        return dynamic_cast<UIButton*>(shop->view()->findViewByIdentifier(identifier));
    }
    void type(const std::string& text)
    {
        // Setting the text alone would not begin editing, and the tests check that editing ends.
        shop->priceF()->becomeFirstResponder();
        shop->priceF()->setText(text);
    }
    // The opacity of the mark's centre: the chosen mark is a filled disc, the other a ring.
    static int markAlpha(const UIImageView* mark)
    {
        // A missing view or picture gives -1, which satisfies neither the check for a filled mark
        // nor the one for an empty one.
        const UIImage* image = mark ? mark->image() : nullptr;
        if (!image)
            return -1;
        // Index of the middle pixel at four bytes each, rows packed without gaps. For a 20 x 20
        // picture it is (10 x 20 + 10) x 4 = 840, and the alpha is the byte at 843.
        const size_t centre = (size_t(image->height() / 2) * size_t(image->width()) + size_t(image->width() / 2)) * 4;
        return image->pixels()[centre + 3];
    }

    std::shared_ptr<PLSuPtbVC> shop;
    std::vector<std::string> refreshed;
};

TEST_F(PLSuPtbVCTest, TheShopShowsThePlayerAndKeepsTheBalanceOnARefusedReload)
{
    // The default reply pairs "z" 0 with a balance of 999, so a shop that ignored the refusal
    // would show 999.
    open();
    EXPECT_EQ(shop->title(), "平台币充值");
    EXPECT_EQ(shop->nameL()->text(), userName);
    const ApiRequest reload = requestsTo("Ttbpay/getTTB").at(0);
    EXPECT_EQ(reload.transport, ApiTransport::Scrambled);
    EXPECT_EQ(reload.jsonText("z"), appID);
    EXPECT_EQ(reload.jsonText("b"), userName);
    // "z" 0: the record's balance stays.
    EXPECT_EQ(shop->ptbL()->text(), "12");
    EXPECT_TRUE(refreshed.empty());
    EXPECT_EQ(shop->money(), "10");
    // The 10 here is a button's tag, not a sum; the button named ptbPrice12, for one, sends 50.
    EXPECT_EQ(shop->priceBtn(), shop->priceButtonWithTag(10));
    EXPECT_EQ(shop->nowBtn(), shop->alipayBtn());
    EXPECT_TRUE(shop->iconView()->image()) << "the placeholder picture";
}

TEST_F(PLSuPtbVCTest, PresetsAndTypedAmountsAreSentOrRefused)
{
    open();
    // Refusing every order keeps the shop on screen for the next row, and the refusal's toast
    // tells that the reply has arrived.
    server.replyJson("Alipay/alipay", R"({"z":0,"b":"暂停充值"})");
    struct Case {
        const char* preset;
        const char* typed;
        const char* sent;
    };
    // The rows run on one shop, so their order matters. The first sends the preset chosen on
    // opening. A typed amount takes the place of a preset, so the empty field after "1000" is
    // refused and does not fall back to it. Typed amounts go out as numbers with one decimal, "25"
    // as "25.0", and a second decimal is refused.
    const Case cases[] = {
        { nullptr, nullptr, "10" },
        { "ptbPrice12", nullptr, "50" },
        { nullptr, "25", "25.0" },
        { nullptr, "0.5", "0.5" },
        // Typing and then a preset: the preset, the field emptied.
        { "ptbPrice15", "77", "1000" },
        { nullptr, "1.2.3", nullptr },
        { nullptr, "0", nullptr },
        { nullptr, "25.55", nullptr },
        { nullptr, "", nullptr },
        { nullptr, "abc", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset ? c.preset : "") + "/" + (c.typed ? c.typed : ""));
        const size_t before = requestsTo("Alipay/alipay").size();
        // The accepted rows all end in the same toast, so one left from the last row would end the
        // wait below too early.
        dropToasts(*shop->view());
        if (c.typed) {
            type(c.typed);
            // A touch on the background ends the typing.
            shop->view()->touchesBegan({});
            EXPECT_FALSE(shop->priceF()->isFirstResponder());
        }
        if (c.preset) {
            button(c.preset)->tap();
            EXPECT_EQ(shop->priceF()->text(), "");
            EXPECT_FALSE(shop->priceF()->isFirstResponder());
        }
        button("ptbPay")->tap();
        if (!c.sent) {
            // The refusal is made on the spot, so the toast is read without waiting; settling
            // afterwards gives a wrongly sent order time to show.
            EXPECT_EQ(toastOver(*shop->view()), "请输入有效金额");
            settle();
            EXPECT_EQ(requestsTo("Alipay/alipay").size(), before);
            continue;
        }
        ASSERT_TRUE(runUntil([&] { return toastOver(*shop->view()) == "暂停充值"; }));
        const auto orders = requestsTo("Alipay/alipay");
        // Exactly one more order than before the tap; the lines below then read that one.
        ASSERT_EQ(orders.size(), before + 1);
        EXPECT_EQ(orders.back().jsonText("b"), c.sent);
        EXPECT_EQ(orders.back().jsonText("z"), "zfb");
        EXPECT_EQ(orders.back().jsonText("c"), userName);
    }
}

TEST_F(PLSuPtbVCTest, AnAlipayPurchaseReloadsTheBalanceOnlyWhenRecharged)
{
    open();
    server.replyJson("Alipay/alipay", R"({"z":1,"c":"SIGNED-COINS"})");
    // In place before the cancelled purchase, so a reload made in error would turn the label from
    // 12 to 112.
    server.replyJson("Ttbpay/getTTB", R"({"z":1,"b":"112"})");
    AlipayClient::defaultService().setOutcome(AlipayClient::Outcome { "6001", "用户中途取消" });
    button("ptbPay")->tap();
    ASSERT_TRUE(runUntil([&] { return toastOver(*shop->view()) == "取消充值"; }));
    settle();
    ASSERT_EQ(AlipayClient::defaultService().orders().size(), 1u);
    EXPECT_EQ(AlipayClient::defaultService().orders()[0].orderString, "SIGNED-COINS");
    // Still only the opening request: a cancelled purchase asks for no balance.
    EXPECT_EQ(balanceRequests(), 1u);
    EXPECT_EQ(shop->ptbL()->text(), "12");

    AlipayClient::defaultService().setOutcome(AlipayClient::Outcome { "9000", "" });
    // Clears the cancel toast, so the next one read belongs to the second purchase.
    dropToasts(*shop->view());
    button("ptbPay")->tap();
    ASSERT_TRUE(runUntil([&] { return toastOver(*shop->view()) == "充值成功"; }));
    // A separate wait, because the new balance comes with a further reply and not with the toast.
    ASSERT_TRUE(runUntil([&] { return shop->ptbL()->text() == "112"; }));
    EXPECT_EQ(balanceRequests(), 2u);
    // The owner hears of the accepted balance once; neither the opening refusal nor the cancelled
    // purchase reached it.
    EXPECT_EQ(refreshed, std::vector<std::string> { "112" });
}

TEST_F(PLSuPtbVCTest, AWeChatPurchaseReloadsTheBalanceWhenThePlayerLeavesThePage)
{
    TestHttpServer pages;
    pages.route("/wx", TestResponse::withBody("<p>wx</p>"));
    // Held for the whole test, since the pay page's web view fetches through URLSession only where
    // there is no display.
    WithoutDisplay withoutDisplay;
    open();
    // Alipay is chosen on opening; after the tap on WeChat the two marks must trade places, not
    // both be filled.
    EXPECT_GT(markAlpha(shop->alipayIcon()), 200);
    EXPECT_EQ(markAlpha(shop->wxIcon()), 0);
    button("ptbWx")->tap();
    EXPECT_EQ(shop->nowBtn(), button("ptbWx"));
    EXPECT_TRUE(button("ptbWx")->isSelected());
    EXPECT_FALSE(shop->alipayBtn()->isSelected());
    EXPECT_EQ(markAlpha(shop->alipayIcon()), 0);
    EXPECT_GT(markAlpha(shop->wxIcon()), 200);

    server.replyJson("Wxh5ptb/wxpay", R"({"z":1,"c":")" + pages.url("/wx") + R"(","b":"ok"})");
    server.replyJson("Ttbpay/getTTB", R"({"z":1,"b":"312"})");
    button("ptbPrice13")->tap();
    button("ptbPay")->tap();
    // The page appears only once the order's reply has brought its address.
    ASSERT_TRUE(runUntil([&] { return shop->webPayPage() != nullptr; }));
    const auto orders = requestsTo("Wxh5ptb/wxpay");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].jsonText("z"), "wx");
    EXPECT_EQ(orders[0].jsonText("b"), "100");
    PLWebPayVC* page = shop->webPayPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(shop->navigationController()->topViewController(), page);
    EXPECT_TRUE(page->isGFWXH5());
    EXPECT_EQ(page->title(), "微信支付");
    // The page's fetch is awaited on the main run loop, with its own limit, and not through the
    // fixture's runUntil.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !pages.requests().empty(); }, 30));
    // Opening the page must not reload the balance; only leaving it does.
    EXPECT_EQ(balanceRequests(), 1u);

    // Coming back to the application counts as leaving the page: the shop takes the page off the
    // stack and asks for the balance again.
    NotificationCenter::defaultCenter().post(UIApplication::didBecomeActiveNotification);
    ASSERT_TRUE(runUntil([&] { return shop->ptbL()->text() == "312"; }));
    EXPECT_EQ(balanceRequests(), 2u);
    EXPECT_EQ(shop->navigationController()->topViewController(), shop.get());
    EXPECT_EQ(shop->webPayPage(), nullptr);
    // The page is gone: coming back again reloads nothing.
    NotificationCenter::defaultCenter().post(UIApplication::didBecomeActiveNotification);
    settle();
    EXPECT_EQ(balanceRequests(), 2u);
}

} // namespace
} // namespace vorel::test

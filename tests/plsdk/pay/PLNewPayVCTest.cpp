// The pay centre on the SDK bundle's own storyboard, against the loopback
// platform API on the manual clock: the pay ways and balances, the exact
// amounts of each style, balance orders, the web and Alipay-app roads with
// the result poll, and one answer for each attempt.
#include "plsdk/pay/PLNewPayVC.h"
#include "platform/alipay/AlipayClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/SystemOpener.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/pay/PLPayPlug.h"
#include "plsdk/pay/PLWebPayVC.h"
#include "tests/plsdk/pay/PayTestSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHttpServer.h"

namespace vorel::test {
namespace {

// The balances come as strings and as a number, so both forms are read. The order of the data
// matters: the first entry is the way the screen chooses when it opens.
constexpr const char* allWays = R"({"code":1,"ttb":"125","djq":"8.5","xingbi":3,"discount":"0.8",
  "data":[{"z":1},{"z":2},{"z":3},{"z":4},{"z":5},{"z":6},{"z":10}]})";

// One call of a game callback. The success callback passes no code, so `code` stays empty for a
// success.
struct Answer {
    bool success;
    std::string message;
    std::string code;
    std::string amount;
};

// Turns answers into lines such as "failure 余额不足 3 9.90", so that a whole list is compared at once
// and a mismatch prints readable text. An extra or repeated answer shows up as an extra line.
std::vector<std::string> texts(const std::vector<Answer>& answers)
{
    std::vector<std::string> all;
    for (const Answer& answer : answers) {
        all.push_back(answer.success ? "success " + answer.message + " " + answer.amount
                                     : "failure " + answer.message + " " + answer.code + " " + answer.amount);
    }
    return all;
}

// The tests drive the real screen through its buttons and read three things: what the server was
// asked, what the screen shows, and what the game's callbacks received. Poll timers run on the
// manual clock, so time passes when a test advances it.
class PLNewPayVCTest : public PayScreenTest {
protected:
    void open(const std::string& amount, const std::string& ways = allWays) { open(amount, ways, answers); }
    // Opens the pay centre for an order whose answers go to `into`.
    void open(const std::string& amount, const std::string& ways, std::vector<Answer>& into)
    {
        // The list of ways must be set before the order is loaded, because the screen asks for it
        // as it opens.
        server.replyJson("pay/getPayWayios", ways);
        // The callbacks keep a reference to `into`, so the list has to live until the order can no
        // longer answer.
        PLNewPayVC::loadToPayVCWithroleidServiceIDAliPayMoneyCpExtendProductNameProductDescSuccessFaild(
            "role-7", "s3", amount, "cp-order-1", "元宝", "60元宝",
            [&into](const std::string& message, const std::string& money) {
                into.push_back({ true, message, "", money });
            },
            [&into](const std::string& message, const std::string& code, const std::string& money) {
                into.push_back({ false, message, code, money });
            });
        // The screen is fetched anew for each order. openScreen() gives null when the order was
        // refused, and the checks below would then have nothing to work on.
        screen = PLNewPayVC::openScreen();
        ASSERT_TRUE(screen);
        // The chosen style, the balances and the row heights depend on the reply, so nothing is
        // read before loading has ended.
        settle([&] { return !screen->isLoadingPayWays(); });
        screen->view()->layoutIfNeeded();
    }
    using PayTestSession::settle;
    // Runs the loop until `done` holds, then as settle().
    void settle(const std::function<bool()>& done)
    {
        ASSERT_TRUE(runUntil(done));
        settle();
    }
    std::string text(const char* identifier)
    {
        auto* label = dynamic_cast<UILabel*>(screen->view()->findViewByIdentifier(identifier));
        return label ? label->text() : "<none>";
    }
    // The notice's first button ("返回游戏").
    void tapNotice()
    {
        ASSERT_TRUE(screen->noticeView());
        auto* button = dynamic_cast<UIButton*>(screen->noticeView()->findViewByIdentifier("payNoticeGame"));
        ASSERT_TRUE(button);
        button->tap();
        runLoop.runUntilIdle();
    }
    // The notice must be up when this is called, since there is no check for null here.
    std::string noticeLine() { return screen->noticeView()->statusL()->text(); }
    // The poll: one tick of the clock, and the replies it drew.
    void tick(double seconds = PLNewPayVC::pollInterval)
    {
        // Moving the clock makes a due poll fire, and settling lets its request and reply finish
        // before the caller looks at the result.
        clock.advance(seconds);
        settle();
    }
    // Counts over the server's whole record, so polls of an earlier pay centre in the same test
    // are included.
    size_t polls() { return requestsTo("Pay/getUserSuccess").size(); }
    bool isUp() { return host->presentedViewController() != nullptr; }
    // The screen on top of the pay centre's container.
    UIViewController* top() { return screen->navigationController()->topViewController(); }
    // The player leaves the web pay page with its back button.
    void leaveWebPage()
    {
        // Leaving by this button is one of two ways back to the pay centre. The other is the app
        // becoming active again. Both are followed by the result poll.
        PLWebPayVC* page = screen->webPayPage();
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->backButton());
        page->backButton()->tap();
        runLoop.runUntilIdle();
    }

    // The web pay pages fetch from here.
    TestHttpServer pages;
    WithoutDisplay withoutDisplay;
    // A plain pointer that does not keep the screen alive. It must not be used after the pay
    // centre has closed, until open() sets it again.
    PLNewPayVC* screen { nullptr };
    // Collects across the orders of one test. Tests that open several either clear it or count on
    // from the earlier answers.
    std::vector<Answer> answers;
};

TEST_F(PLNewPayVCTest, ShowsTheDiscountedAmountAndPaysInPlatformCoins)
{
    open("6.00");
    const ApiRequest ways = requestsTo("pay/getPayWayios").at(0);
    EXPECT_EQ(ways.transport, ApiTransport::Scrambled);
    EXPECT_EQ(ways.jsonText("zz"), userName);
    EXPECT_EQ(ways.jsonText("z"), appID);
    EXPECT_EQ(ways.jsonText("b"), gameID);
    EXPECT_EQ(ways.jsonText("bb"), channelID);
    EXPECT_EQ(ways.jsonText("os"), "ios");

    // The bar's title: "充值中心" beside the pay centre's own icon from the bundle.
    UIView* titleView = screen->navigationItem().titleView();
    ASSERT_TRUE(titleView);
    std::string title;
    const UIImage* icon = nullptr;
    for (UIView* part : titleView->subviews()) {
        if (auto* label = dynamic_cast<UILabel*>(part))
            title = label->text();
        if (auto* image = dynamic_cast<UIImageView*>(part))
            icon = image->image();
    }
    EXPECT_EQ(title, "充值中心");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width(), 20);
    // The picture is 20 pixels wide with four bytes a pixel. Row 10, column 10 is pixel 210, which
    // starts at byte 840, and its alpha is byte 843.
    EXPECT_EQ(icon->pixels()[(10 * 20 + 10) * 4 + 3], 255) << "an opaque coin";

    EXPECT_EQ(text("productName"), "元宝");
    EXPECT_EQ(text("discount"), "（8.0折）");
    EXPECT_EQ(text("money"), "6.00元");
    const AttributedText& struck = screen->moneyL()->attributedText();
    // One run means the strike covers the price as a single piece and not a part of it.
    ASSERT_EQ(struck.runs().size(), 1u);
    EXPECT_TRUE(struck.runs()[0].strikethrough);
    // Platform coins are shown as they were sent, while the other two balances are filled up to
    // two places: "8.5" becomes 8.50 and 3 becomes 3.00.
    EXPECT_EQ(text("ptbRemain"), "（余额:125平台币）");
    EXPECT_EQ(text("djqRemain"), "（余额:8.50元）");
    EXPECT_EQ(text("xinRemain"), "（余额:3.00元）");
    // The first way (code 1) is the platform-coin row.
    EXPECT_EQ(screen->payStyle(), PLNewPayVC::PayStylePtb);
    EXPECT_EQ(screen->selectedIconBtn(), screen->iconBtnOfStyle(PLNewPayVC::PayStylePtb));
    EXPECT_TRUE(screen->selectedIconBtn()->isSelected());
    // 6.00 at 0.8 is 4.80 yuan, and ten coins to the yuan make 48.
    EXPECT_EQ(text("realMoney"), "48平台币");
    screen->doAlipay();
    EXPECT_EQ(text("realMoney"), "4.8元");
    EXPECT_FALSE(screen->iconBtnOfStyle(PLNewPayVC::PayStylePtb)->isSelected());
    screen->doDjqPay();
    // Voucher money takes no discount, so the full 6.00 is asked for and the discount label is
    // emptied.
    EXPECT_EQ(text("realMoney"), "6.00元");
    EXPECT_EQ(text("discount"), "");
    // Back to platform coins, so that the orders below go to the platform-coin path.
    screen->doPtbPay();

    // Refused: a toast, the failure with the server's code, the screen stays.
    server.replyJson("Ttbpaynew/ttbnew", R"({"z":3,"c":"余额不足"})");
    screen->payBtn()->tap();
    // The button is off as soon as it is tapped, before a reply can have come. Otherwise a second
    // tap could send a second order.
    EXPECT_FALSE(screen->payBtn()->isEnabled());
    settle([&] { return !answers.empty(); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].success);
    EXPECT_EQ(answers[0].message, "余额不足");
    EXPECT_EQ(answers[0].code, "3");
    // The game hears the amount it ordered with, "6.00", and not the 48 coins or the 4.8 yuan that
    // were to be paid.
    EXPECT_EQ(answers[0].amount, "6.00");
    // After a refusal the same screen can try again, which is what the next order does.
    EXPECT_TRUE(screen->payBtn()->isEnabled());
    EXPECT_TRUE(isUp());

    server.replyJson("Ttbpaynew/ttbnew", R"({"z":1,"c":"支付成功","b":"order-9"})");
    screen->payBtn()->tap();
    settle([&] { return answers.size() == 2; });
    // Index 0 is the order refused above, so the one that succeeded is index 1.
    const ApiRequest order = requestsTo("Ttbpaynew/ttbnew").at(1);
    EXPECT_EQ(order.jsonText("z"), "ptb");
    // Both amounts are sent in coins: 60 for the full 6.00 and 48 after the discount.
    EXPECT_EQ(order.jsonText("p"), "60");
    EXPECT_EQ(order.jsonText("b"), "48");
    EXPECT_EQ(order.jsonText("xx"), "0.80");
    // Without a chosen coupon the field is left out of the request and is not sent empty.
    EXPECT_EQ(order.jsonText("cid"), std::nullopt);
    EXPECT_EQ(order.jsonText("tr"), subUserName);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].success);
    EXPECT_EQ(answers[1].message, "支付成功");
    EXPECT_EQ(answers[1].amount, "6.00");
    EXPECT_FALSE(isUp());
    // Success closes the screen and also clears the order it kept, so nothing of it is left for
    // the next one.
    EXPECT_EQ(PLNewPayVC::openScreen(), nullptr);
    EXPECT_EQ(PLNewPayVC::order().realAmount, "");
}

TEST_F(PLNewPayVCTest, AmountsOfDiscountsAndCouponsAreExact)
{
    struct Case {
        const char* amount;
        const char* discount;
        const char* coupon;
        const char* afterCoupon;
        const char* real;
    };
    // The coupon comes off first and the discount applies to what is left: 30 less 5 is 25, and 25
    // times 0.8 is 20. The other order would give 19. A coupon of 15 on an order of 10 leaves 0
    // and not -5. 9.99 times 0.85 is 8.4915, which is cut to 8.49.
    const Case cases[] = {
        { "10", "0.9", "15", "0", "0" },
        { "9.99", "0.85", nullptr, "9.99", "8.49" },
        { "30", "0.8", "5", "25", "20" },
        // Missing, 0 and above 1 are no discount.
        { "6.00", "0", nullptr, "6.00", "6" },
        { "6.00", "1.5", nullptr, "6.00", "6" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount + std::string(" × ") + c.discount);
        // The first way is Alipay, which takes the discount, so the amount shown at the start is
        // the discounted one.
        open(c.amount,
            std::string(R"({"code":1,"djq":"100","xingbi":"100","discount":")") + c.discount
                + R"(","data":[{"z":2},{"z":4},{"z":10}]})");
        if (c.coupon) {
            PLCouponsModel coupon;
            coupon.cid = "305";
            coupon.pay_money = "10";
            coupon.coupon_money = c.coupon;
            // The coupon is handed to the screen directly, as a pick would do, without opening the
            // picker. Its minimum and value make the button's title, such as "满10减5".
            screen->chooseCoupon(coupon);
            EXPECT_EQ(screen->couponsBtn()->title(), std::string("满10减") + c.coupon);
            EXPECT_EQ(PLNewPayVC::order().couponId, "305");
        }
        EXPECT_EQ(PLNewPayVC::order().amountAfterCoupon, c.afterCoupon);
        EXPECT_EQ(PLNewPayVC::order().realAmount, c.real);
        EXPECT_EQ(text("realMoney"), c.real + std::string("元"));
        screen->doStarsPay();
        // Star coins pay the amount after the coupon without the discount. In the third case that
        // is 25元, where Alipay asked for 20元.
        EXPECT_EQ(text("realMoney"), (c.coupon ? std::string(c.afterCoupon) : std::string(c.amount)) + "元");
        screen->popAction();
        runLoop.runUntilIdle();
    }
    // Leaving by the back action is not an answer, so five screens opened and left have called
    // nothing back.
    EXPECT_TRUE(answers.empty());
}

TEST_F(PLNewPayVCTest, ACouponWithoutAValidValueIsNotAppliedAndTheOrderKeepsItsAmount)
{
    open("6.00", R"({"code":1,"ttb":"100","djq":"100","discount":"0.8","data":[{"z":4},{"z":1}]})");
    // These values are refused as amounts: not a number, negative, three places, empty, an
    // exponent and a leading space. Taking one as 0 or as a rounded value would change what the
    // player pays.
    for (const char* value : { "NaN", "-5", "1.005", "", "5e1", " 5" }) {
        SCOPED_TRACE(value);
        PLCouponsModel coupon;
        coupon.cid = "305";
        coupon.pay_money = "1";
        coupon.coupon_money = value;
        // The coupon's own flag says it can be used, so it is the value alone that makes it
        // unusable here.
        coupon.av = "1";
        EXPECT_FALSE(coupon.isUsable()) << "shown as unusable in the picker";
        // A fresh capture in each round means the message found below belongs to this value and
        // not to an earlier one.
        LogCapture logged;
        screen->chooseCoupon(coupon);
        EXPECT_NE(logged.text().find("cannot be applied"), std::string::npos);
        EXPECT_EQ(PLNewPayVC::order().amountAfterCoupon, "6.00");
        // The order still has its discounted amount, 6.00 times 0.8, while the label shows 6.00元
        // because the chosen way is vouchers, which take no discount.
        EXPECT_EQ(PLNewPayVC::order().realAmount, "4.8");
        EXPECT_EQ(PLNewPayVC::order().couponId, std::nullopt);
        EXPECT_EQ(text("realMoney"), "6.00元");
    }
    server.replyJson("Ttbpaynew/djqpay", R"({"z":1,"c":"ok","b":"order-1"})");
    screen->payBtn()->tap();
    settle([&] { return !answers.empty(); });
    // The order that goes out after six refused coupons is the plain one: the full 6.00 in both
    // amounts and no coupon id.
    const ApiRequest order = requestsTo("Ttbpaynew/djqpay").at(0);
    EXPECT_EQ(order.jsonText("p"), "6.00");
    EXPECT_EQ(order.jsonText("b"), "6.00");
    EXPECT_EQ(order.jsonText("cid"), std::nullopt);
}

TEST_F(PLNewPayVCTest, BalancesShowTheExactValueAndAnUnknownOneLeavesItsWayUnavailable)
{
    open("6.00", R"({"code":1,"ttb":"12.345","djq":"-3.5","xingbi":"NaN","discount":"0.8",
        "data":[{"z":10},{"z":1},{"z":4}]})");
    // A third decimal place is kept and not rounded away, so the player sees the balance the
    // server reported.
    EXPECT_EQ(text("ptbRemain"), "（余额:12.345平台币）");
    EXPECT_EQ(text("djqRemain"), "（余额:-3.50元）");
    EXPECT_EQ(text("xinRemain"), "（余额:未知）");
    // The first way is the star coins: not chosen, and not to be chosen.
    EXPECT_EQ(screen->payStyle(), PLNewPayVC::PayStyleNone);
    EXPECT_FALSE(screen->iconBtnOfStyle(PLNewPayVC::PayStyleStars)->isEnabled());
    // Called directly, the action goes round the disabled button, so the choice must be refused in
    // the action as well.
    screen->doStarsPay();
    EXPECT_EQ(screen->payStyle(), PLNewPayVC::PayStyleNone);
    // With no style chosen a tap on the pay button must not send an order.
    screen->payBtn()->tap();
    settle();
    EXPECT_TRUE(requestsTo("Ttbpaynew/starcoinpay").empty());
    screen->doDjqPay();
    EXPECT_EQ(screen->payStyle(), PLNewPayVC::PayStyleDjq) << "a known balance, even below 0, is the server's to judge";
    screen->popAction();
    runLoop.runUntilIdle();

    // The first value is a piece of JSON with its own quotes, so "8.5" is tried both as a string
    // and as a number. A balance is filled up to two places, and further places are kept, as 0.125
    // shows. Exponents, an empty text, "inf", "8." and null count as unknown.
    const std::pair<const char*, const char*> shown[]
        = { { R"("8.5")", "（余额:8.50元）" }, { "8.5", "（余额:8.50元）" }, { R"("0.125")", "（余额:0.125元）" },
              { R"("1e3")", "（余额:未知）" }, { R"("")", "（余额:未知）" }, { R"("inf")", "（余额:未知）" },
              { R"("8.")", "（余额:未知）" }, { "null", "（余额:未知）" } };
    for (const auto& [value, expected] : shown) {
        SCOPED_TRACE(value);
        open("6.00", std::string(R"({"code":1,"ttb":"1","djq":)") + value + R"(,"data":[{"z":4}]})");
        EXPECT_EQ(text("djqRemain"), expected);
        // Vouchers are the sole way offered, so they are chosen exactly when their balance could
        // be read.
        EXPECT_EQ(screen->payStyle() == PLNewPayVC::PayStyleDjq, std::string(expected) != "（余额:未知）");
        screen->popAction();
        runLoop.runUntilIdle();
    }
}

TEST_F(PLNewPayVCTest, OpensOverTheGameAfterTheSignInWindowWent)
{
    {
        // The inner scope destroys the sign-in window before the order is placed, so the pay
        // centre must not be presented on it.
        UIWindow login { CGRect { 0, 0, 375, 667 } };
        // This takes the key status away from the game's window, which has to have it back by the
        // end of the test.
        login.makeKeyAndVisible();
        login.setHidden(true);
    }
    open("6.00");
    EXPECT_TRUE(isUp());
    EXPECT_TRUE(window.isKeyWindow());
}

TEST_F(PLNewPayVCTest, TheFirstWayChoosesTheStyleAndUnofferedRowsCollapse)
{
    struct Case {
        const char* ways;
        uint64_t style;
    };
    // The second row has its code and way numbers as strings. In the last row the way is valid but
    // the code is 0, so the list is not used.
    const Case cases[] = {
        { R"({"code":1,"data":[{"z":31},{"z":2}]})", PLNewPayVC::PayStyleGFAlipay },
        { R"({"code":"1","data":[{"z":"32"},{"z":4}]})", PLNewPayVC::PayStyleGFWx },
        { R"({"code":1,"data":[{"z":3},{"z":1}]})", PLNewPayVC::PayStyleWx },
        { R"({"code":1,"data":[]})", PLNewPayVC::PayStyleNone },
        { R"({"code":0,"msg":"维护中","data":[{"z":2}]})", PLNewPayVC::PayStyleNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ways);
        open("6", c.ways);
        EXPECT_EQ(screen->payStyle(), c.style);
        if (c.style != PLNewPayVC::PayStyleNone) {
            // The chosen row keeps its full height of 50, while rows of ways that were not offered
            // shrink to 0, as checked below.
            EXPECT_EQ(screen->rowHeightOfStyle(c.style)->constant, 50);
        }
        screen->popAction();
        runLoop.runUntilIdle();
    }
    // An empty list hides every row, and the pay button does nothing.
    open("6", R"({"code":1,"data":[]})");
    for (uint64_t style : { 1, 2, 3, 4, 5, 6, 10 })
        EXPECT_EQ(screen->rowHeightOfStyle(style)->constant, 0) << style;
    // The whole record is counted and not a single path, so a request of another kind would be
    // noticed too.
    const size_t before = server.requests().size();
    screen->payBtn()->tap();
    settle();
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_TRUE(screen->payBtn()->isEnabled());
    EXPECT_TRUE(answers.empty());
    screen->popAction();
    runLoop.runUntilIdle();

    // The official rows of the second account post to their own paths.
    open("6", R"({"code":1,"data":[{"z":31}]})");
    server.replyJson("Alipayappother/apppayios", R"({"z":3,"b":"下单失败"})");
    screen->payBtn()->tap();
    settle([&] { return !answers.empty(); });
    const auto app = requestsTo("Alipayappother/apppayios");
    ASSERT_EQ(app.size(), 1u);
    // This order goes out as form fields, so it is read with field() and not with jsonText().
    EXPECT_EQ(app[0].transport, ApiTransport::Form);
    EXPECT_EQ(app[0].field("z"), "zfb");
    ASSERT_EQ(answers.size(), 1u);
    // The game gets the SDK's own text, not the server's "下单失败". The code is the SDK's as well: in
    // the later table of held requests a reply with z 0 also ends as "3".
    EXPECT_EQ(answers[0].message, "无法通知服务器");
    EXPECT_EQ(answers[0].code, "3");
    EXPECT_TRUE(screen->payBtn()->isEnabled());
}

TEST_F(PLNewPayVCTest, AWebPaymentIsConfirmedByThePollAndAnsweredOnce)
{
    open("6.00", R"({"code":1,"discount":"0.8","data":[{"z":2}]})");
    pages.route("/pay/page", TestResponse::withBody("<p>pay</p>"));
    // The "c" field holds the address of the page to show, here one on the test's own web server.
    server.replyJson("H5pay/pay", R"({"z":1,"c":")" + pages.url("/pay/page") + R"(","b":"ok"})");
    // z 0 means not paid yet, so the poll goes on for as long as this reply stands.
    server.replyJson("Pay/getUserSuccess", R"({"z":0})");
    screen->payBtn()->tap();
    settle([&] { return screen->webPayPage() != nullptr; });
    const ApiRequest order = requestsTo("H5pay/pay").at(0);
    EXPECT_EQ(order.jsonText("z"), "zfb");
    EXPECT_EQ(order.jsonText("p"), "6.00");
    // For a web order "p" is the full price and "b" the discounted one, both in yuan. The coin
    // order above sends the same two amounts in coins.
    EXPECT_EQ(order.jsonText("b"), "4.8");
    // The order's page is pushed over the pay centre and loads the address.
    PLWebPayVC* page = screen->webPayPage();
    EXPECT_EQ(top(), page);
    EXPECT_EQ(page->url(), pages.url("/pay/page"));
    EXPECT_FALSE(page->isGFWXH5());
    EXPECT_EQ(page->title(), "支付宝支付");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !pages.requests().empty(); }, 30));
    EXPECT_EQ(pages.requests()[0].target, "/pay/page");
    // While the page is open no second order can be sent, and the poll has not begun either. It
    // waits for the player to come back.
    EXPECT_FALSE(screen->payBtn()->isEnabled());
    EXPECT_TRUE(requestsTo("Pay/getUserSuccess").empty());

    // Back in the game: "支付中..." and a poll at 0, 2 and 4 s; the third confirms.
    NotificationCenter::defaultCenter().post(UIApplication::didBecomeActiveNotification);
    settle([&] { return polls() == 1; });
    EXPECT_EQ(screen->webPayPage(), nullptr);
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(noticeLine(), "支付中...");
    // Coming back again restarts nothing: the page is gone.
    NotificationCenter::defaultCenter().post(UIApplication::didBecomeActiveNotification);
    // Settling gives a second poll the chance to show itself if the repeated notification had
    // started one.
    settle();
    EXPECT_TRUE(screen->payBtn()->isEnabled());
    EXPECT_EQ(requestsTo("Pay/getUserSuccess").size(), 1u);
    EXPECT_EQ(requestsTo("Pay/getUserSuccess")[0].jsonText("z"), userName);
    tick();
    ASSERT_TRUE(runUntil([&] { return polls() == 2; }));
    // The new reply is set after the second poll and before the clock moves, so it is the third
    // poll that gets it. The "1" is a string here and must count the same as a number.
    server.replyJson("Pay/getUserSuccess", R"({"z":"1"})");
    clock.advance(PLNewPayVC::pollInterval);
    settle([&] { return !screen->isPolling(); });
    EXPECT_EQ(polls(), 3u);
    EXPECT_EQ(noticeLine(), "支付成功");
    EXPECT_FALSE(screen->isPolling());
    // Two more intervals pass to show that the timer has stopped and was not merely between two
    // polls.
    tick();
    tick();
    EXPECT_EQ(requestsTo("Pay/getUserSuccess").size(), 3u);
    // The confirmed result waits in the notice. The game is told when the player taps the button,
    // and a missing or early answer would show here.
    EXPECT_TRUE(answers.empty());
    tapNotice();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].success);
    EXPECT_EQ(answers[0].message, "支付成功");
    EXPECT_EQ(answers[0].amount, "6.00");
    EXPECT_FALSE(isUp());
}

TEST_F(PLNewPayVCTest, AnUnconfirmedWebPaymentPollsThirtyOneTimesAndAnswersFailure)
{
    open("6.00", R"({"code":1,"data":[{"z":3}]})");
    server.replyJson("H5pay/pay", R"({"z":1,"c":")" + pages.url("/wx") + R"(","b":"ok"})");
    server.replyJson("Pay/getUserSuccess", R"({"z":0})");
    screen->payBtn()->tap();
    settle([&] { return screen->webPayPage() != nullptr; });
    EXPECT_EQ(requestsTo("H5pay/pay").at(0).jsonText("z"), "wx");
    EXPECT_EQ(screen->webPayPage()->title(), "微信支付");
    // The player comes back by the page's back button this time, without the app becoming active,
    // and the poll must start all the same.
    leaveWebPage();
    EXPECT_EQ(top(), screen);
    EXPECT_TRUE(screen->payBtn()->isEnabled());
    // Each round waits for its poll to reach the server before the clock moves, so that two ticks
    // cannot run into one. The first poll goes out at 0 s, and with 2 s between them the
    // thirty-first goes out at 60 s.
    for (size_t poll = 1; poll <= size_t(PLNewPayVC::pollCount); ++poll) {
        ASSERT_TRUE(runUntil([&] { return polls() == poll; }));
        clock.advance(PLNewPayVC::pollInterval);
    }
    // Five intervals beyond the limit must bring no further poll.
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(requestsTo("Pay/getUserSuccess").size(), size_t(PLNewPayVC::pollCount));
    EXPECT_FALSE(screen->isPolling());
    // The notice goes on saying that the payment is under way after the poll has given up. The
    // failure reaches the game when the player taps the button.
    EXPECT_EQ(noticeLine(), "支付中...");
    tapNotice();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].success);
    EXPECT_EQ(answers[0].message, "支付失败");
    EXPECT_EQ(answers[0].code, "1");
    EXPECT_EQ(answers[0].amount, "6.00");
}

TEST_F(PLNewPayVCTest, AnOrderACouponSettlesShowsPaidWithoutAPage)
{
    open("6.00", R"({"code":1,"data":[{"z":2}]})");
    // z 11 says the coupon covered the price. The reply has no address, so there is no page to
    // open, and the poll is not needed because the server has already said that the order is
    // settled.
    server.replyJson("H5pay/pay", R"({"z":11,"b":"已抵扣"})");
    screen->payBtn()->tap();
    settle([&] { return screen->noticeView() != nullptr; });
    EXPECT_EQ(screen->webPayPage(), nullptr);
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(noticeLine(), "支付成功");
    EXPECT_TRUE(requestsTo("Pay/getUserSuccess").empty());
    tapNotice();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].success);
    EXPECT_EQ(answers[0].message, "支付成功");
}

// The notice's cover dims the whole window, wider than a phone or not, and
// follows it when it is resized; the notice stays in its middle.
TEST_F(PLNewPayVCTest, TheNoticeCoversTheWholeWindowInItsMiddle)
{
    // Screen and window are both made wider than a phone before the order, so the cover is first
    // laid out at this size and then has to follow two smaller ones.
    UIScreen::mainScreen().setBounds({ 0, 0, 1280, 720 });
    window.setFrame({ 0, 0, 1280, 720 });
    open("6.00", R"({"code":1,"data":[{"z":2}]})");
    server.replyJson("H5pay/pay", R"({"z":11,"b":"已抵扣"})");
    screen->payBtn()->tap();
    settle([&] { return screen->noticeView() != nullptr; });
    for (const CGRect size : { CGRect { 0, 0, 1280, 720 }, CGRect { 0, 0, 640, 360 }, CGRect { 0, 0, 375, 667 } }) {
        SCOPED_TRACE(size.width);
        UIScreen::mainScreen().setBounds(size);
        window.setFrame(size);
        // The cover hangs on the window itself and not on the pay screen's view, so its frame can
        // be compared with the window's size directly.
        ASSERT_EQ(screen->coverView()->superview(), &window);
        EXPECT_EQ(screen->coverView()->frame(), size);
        const CGRect notice = screen->noticeView()->convertRectToWindow(screen->noticeView()->bounds());
        EXPECT_NEAR(notice.x + notice.width / 2, size.width / 2, 0.5f);
        EXPECT_NEAR(notice.y + notice.height / 2, size.height / 2, 0.5f);
    }
    // Tapping the button answers the order and takes the notice down, so the cover does not stay
    // on the window.
    tapNotice();
}

TEST_F(PLNewPayVCTest, TheOfficialWeChatOrderOpensItsPageWithTheReferer)
{
    open("6.00", R"({"code":1,"data":[{"z":32}]})");
    pages.route("/wx/mweb", TestResponse::withBody("<p>wx</p>"));
    // This reply has its own shape: "code" and "data" where the other web orders use "z" and "c".
    server.replyJson("Wxh5other/h5pay", R"({"code":1,"data":")" + pages.url("/wx/mweb") + R"("})");
    screen->payBtn()->tap();
    settle([&] { return screen->webPayPage() != nullptr; });
    EXPECT_EQ(requestsTo("Wxh5other/h5pay").at(0).jsonText("z"), "wx");
    PLWebPayVC* page = screen->webPayPage();
    EXPECT_TRUE(page->isGFWXH5());
    EXPECT_EQ(page->title(), "微信支付");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !pages.requests().empty(); }, 30));
    // The page must be asked for with the Referer from the settings. The expected value comes from
    // default settings and not from a copy written here.
    EXPECT_EQ(pages.requests()[0].header("Referer"), PlatformSettings {}.webPayReferer);
    // Opening the page settles nothing, so the game has heard nothing yet.
    EXPECT_TRUE(answers.empty());
}

TEST_F(PLNewPayVCTest, TheNoticesSecondButtonAnswersAndOpensTheGameBoxPage)
{
    struct Case {
        const char* box;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        { "https://box.plinto.example/wap", { "https://box.plinto.example/wap" } },
        // The address comes from a server: no other scheme reaches the system.
        { "plintobox://open", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        SystemOpener::shared().clearOpenedURLs();
        // The address is set before the notice is shown, in the same way as it would come from the
        // server's settings.
        ShareVale::sharedInstance().setIosWapBoxUrl(c.box);
        // The two rounds share one list, so it is emptied for the count of exactly one answer
        // below.
        answers.clear();
        open("6.00", R"({"code":1,"data":[{"z":2}]})");
        server.replyJson("H5pay/pay", R"({"z":11,"b":"已抵扣"})");
        screen->payBtn()->tap();
        settle([&] { return screen->noticeView() != nullptr; });
        auto* apply = dynamic_cast<UIButton*>(screen->noticeView()->findViewByIdentifier("payNoticeApply"));
        ASSERT_TRUE(apply);
        apply->tap();
        runLoop.runUntilIdle();
        ASSERT_EQ(answers.size(), 1u);
        // The order was paid, so the game hears success even in the round where the address is not
        // opened.
        EXPECT_TRUE(answers[0].success);
        EXPECT_EQ(answers[0].message, "支付成功");
        EXPECT_FALSE(isUp());
        EXPECT_EQ(SystemOpener::shared().openedURLs(), c.opened);
    }
    SystemOpener::shared().clearOpenedURLs();
}

TEST_F(PLNewPayVCTest, AlipayAppResultsAreAnsweredAndSuccessWaitsForThePlatform)
{
    open("6.00", R"({"code":1,"data":[{"z":31}]})");
    server.replyJson("Alipayappother/apppayios", R"({"z":1,"c":"SIGNED"})");
    // The outcome is set before the tap, because the client gives it back once the order has been
    // handed over.
    AlipayClient::defaultService().setOutcome(AlipayClient::Outcome { "6001", "用户中途取消" });
    screen->payBtn()->tap();
    settle([&] { return !AlipayClient::defaultService().orders().empty(); });
    const auto& orders = AlipayClient::defaultService().orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].orderString, "SIGNED");
    EXPECT_EQ(orders[0].scheme, "PlintoAliPayScheme1089");
    // A cancelled payment is final without asking the platform, so the notice comes up directly
    // with its own text.
    ASSERT_TRUE(runUntil([&] { return screen->noticeView() != nullptr; }));
    EXPECT_EQ(noticeLine(), "取消充值");
    tapNotice();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].success);
    EXPECT_EQ(answers[0].message, "取消充值");
    EXPECT_EQ(answers[0].code, "1");

    // "9000" is the app's word; the notice waits for the platform.
    open("6.00", R"({"code":1,"data":[{"z":5}]})");
    server.replyJson("Alipayapp/apppayios", R"({"z":1,"c":"SIGNED-2"})");
    server.replyJson("Pay/getUserSuccess", R"({"z":0})");
    AlipayClient::defaultService().setOutcome(AlipayClient::Outcome { "9000", "" });
    screen->payBtn()->tap();
    // Waiting for the first poll as well as for the polling state makes sure that the z 0 reply is
    // used before it is replaced below.
    settle([&] { return screen->isPolling() && polls() == 1; });
    EXPECT_EQ(noticeLine(), "支付中...");
    // The status held for the game stays at failure until the platform confirms. A player who taps
    // the button early is therefore not reported as having paid.
    EXPECT_EQ(screen->noticeView()->payStatus(), "支付失败");
    server.replyJson("Pay/getUserSuccess", R"({"z":1})");
    clock.advance(PLNewPayVC::pollInterval);
    settle([&] { return !screen->isPolling(); });
    EXPECT_EQ(noticeLine(), "支付成功");
    tapNotice();
    // The first entry is still the cancelled order, so the success is the second.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].success);
    EXPECT_EQ(answers[1].message, "支付成功");
}

TEST_F(PLNewPayVCTest, BadAmountsAndASecondOrderAreRefusedAtOnce)
{
    // "0" and "0.00" are well-formed amounts, and PLMoney reads them, but an order for nothing is
    // refused. The others are refused as texts that are not an amount with at most two places.
    for (const char* amount : { "", "abc", "6.001", "0", "0.00", "-1", "1e3", "6..0" }) {
        SCOPED_TRACE(amount);
        answers.clear();
        // The order is placed directly, because open() expects a screen to appear. The success
        // callback is null, since a refused order has no use for it.
        PLNewPayVC::loadToPayVCWithroleidServiceIDAliPayMoneyCpExtendProductNameProductDescSuccessFaild("r", "s",
            amount, "cp", "p", "d", nullptr,
            [this](const std::string& message, const std::string& code, const std::string& money) {
                answers.push_back({ false, message, code, money });
            });
        EXPECT_EQ(PLNewPayVC::openScreen(), nullptr);
        EXPECT_FALSE(isUp());
        // No loop has run since the call, so the refusal must come from within the call itself.
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].message, "金额格式异常");
        EXPECT_EQ(answers[0].code, "1");
        // The text comes back just as the game passed it, even when it is not a number.
        EXPECT_EQ(answers[0].amount, amount);
    }
    answers.clear();

    open("6.00");
    PLNewPayVC* first = screen;
    // This is set by the second order's own callback, and the check follows without running the
    // loop. The refusal is therefore immediate and goes to the caller that placed the order.
    bool secondFailed = false;
    PLNewPayVC::loadToPayVCWithroleidServiceIDAliPayMoneyCpExtendProductNameProductDescSuccessFaild("other", "s", "30",
        "cp-2", "p", "d", nullptr,
        [&](const std::string&, const std::string&, const std::string& money) { secondFailed = money == "30"; });
    EXPECT_TRUE(secondFailed);
    EXPECT_EQ(PLNewPayVC::openScreen(), first);
    // The refused call must leave the order that is open as it was: its amount, its role and its
    // screen.
    EXPECT_EQ(PLNewPayVC::order().amount, "6.00");
    EXPECT_EQ(PLNewPayVC::order().roleId, "role-7");
    // The first order still answers its own game callbacks.
    server.replyJson("Ttbpaynew/ttbnew", R"({"z":1,"c":"ok"})");
    screen->payBtn()->tap();
    settle([&] { return !answers.empty(); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].amount, "6.00");
}

TEST_F(PLNewPayVCTest, TheBackButtonAnswersNothingAndDropsLatePollReplies)
{
    open("6.00", R"({"code":1,"data":[{"z":2}]})");
    server.replyJson("H5pay/pay", R"({"z":1,"c":")" + pages.url("/p") + R"(","b":"ok"})");
    ApiReply stalled = ApiReply::withJson(R"({"z":1})");
    // The reply is held at the server until releaseStalls(), so the poll is still waiting when the
    // player leaves.
    stalled.fault = ApiReply::Fault::Stall;
    server.reply("Pay/getUserSuccess", stalled);
    screen->payBtn()->tap();
    settle([&] { return screen->webPayPage() != nullptr; });
    leaveWebPage();
    runLoop.runUntilIdle();
    ASSERT_TRUE(runUntil([&] { return requestsTo("Pay/getUserSuccess").size() == 1; }));
    screen->popAction();
    // The held reply says that the payment went through. Arriving after the screen has gone, it
    // must not open a notice or call the game.
    server.releaseStalls();
    settle();
    // Ten seconds are five poll intervals, so a timer that had outlived the screen would show up
    // as more requests.
    clock.advance(10);
    runLoop.runUntilIdle();
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(isUp());
    EXPECT_EQ(requestsTo("Pay/getUserSuccess").size(), 1u);
}

// The player taps back while the order request is out (held at the server),
// and the game orders again; then the request ends: the first order is
// answered once, with its own amount, and the second screen hears nothing.
// Where a notice would wait for its button, the answer goes at once. The
// pay app's result reaches the order that handed it over, repeated or not.
TEST_F(PLNewPayVCTest, AnOrderRequestOutWhenThePlayerLeavesAnswersOnceWhenItEnds)
{
    // One round runs a single order from the tap on the pay button to its late result. Either the
    // server's reply is held back, or the reply comes at once and the pay app's result arrives
    // late.
    struct Case {
        const char* way;
        const char* path;
        const char* reply;
        // The pay app's answer, handed back (twice) after the player left; the order's reply is then not held.
        std::optional<AlipayClient::Outcome> appResult;
        // The lines expected from texts(). The last value is the ordered 9.90 whatever the way,
        // although the reply offers a discount of 0.8.
        std::vector<std::string> answers;
    };
    const std::vector<std::string> none;
    const Case cases[] = {
        { "1", "Ttbpaynew/ttbnew", R"({"z":1,"c":"支付成功","b":"order-9"})", {}, { "success 支付成功 9.90" } },
        { "1", "Ttbpaynew/ttbnew", R"({"z":3,"c":"余额不足"})", {}, { "failure 余额不足 3 9.90" } },
        { "4", "Ttbpaynew/djqpay", R"({"z":1,"c":"代金券支付成功","b":"order-9"})", {},
            { "success 代金券支付成功 9.90" } },
        { "4", "Ttbpaynew/djqpay", R"({"z":2,"c":"代金券不足"})", {}, { "failure 代金券不足 2 9.90" } },
        { "10", "Ttbpaynew/starcoinpay", R"({"z":1,"c":"星币支付成功","b":"order-9"})", {},
            { "success 星币支付成功 9.90" } },
        { "10", "Ttbpaynew/starcoinpay", R"({"z":5,"c":"星币不足"})", {}, { "failure 星币不足 5 9.90" } },
        // Settled in full by a coupon: styles 1, 2, 5 and 6.
        { "3", "H5pay/pay", R"({"z":11,"b":"已抵扣"})", {}, { "success 支付成功 9.90" } },
        { "2", "H5pay/pay", R"({"z":11,"b":"已抵扣"})", {}, { "success 支付成功 9.90" } },
        { "5", "Alipayapp/apppayios", R"({"z":11,"b":"已抵扣"})", {}, { "success 支付成功 9.90" } },
        { "6", "wxh5/h5pay", R"({"code":11,"msg":"已抵扣"})", {}, { "success 支付成功 9.90" } },
        { "2", "H5pay/pay", R"({"z":0,"b":"下单失败"})", {}, { "failure 无法通知服务器 3 9.90" } },
        { "6", "wxh5/h5pay", R"({"code":0,"msg":"下单失败"})", {}, { "failure 无法通知服务器 3 9.90" } },
        // A page that comes after the player left is never shown: nothing was paid (logged).
        { "2", "H5pay/pay", R"({"z":1,"c":"http://127.0.0.1:9/p","b":"ok"})", {}, none },
        { "5", "Alipayapp/apppayios", R"({"z":1,"c":"SIGNED"})", AlipayClient::Outcome { "9000", "" },
            { "success 充值成功 9.90" } },
        { "5", "Alipayapp/apppayios", R"({"z":1,"c":"SIGNED"})", AlipayClient::Outcome { "6001", "用户中途取消" },
            { "failure 取消充值 1 9.90" } },
        { "5", "Alipayapp/apppayios", R"({"z":1,"c":"SIGNED"})", AlipayClient::Outcome { "4000", "" },
            { "failure 充值失败 1 9.90" } },
    };
    LogCapture logs;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.reply + (c.appResult ? " app " + c.appResult->resultStatus : ""));
        answers.clear();
        // Log text from earlier rounds is thrown away, because the wait below looks for a message
        // that an earlier round could have left.
        logs.take();
        // An order left over from an earlier round would end the wait for the handed-over order at
        // once.
        AlipayClient::defaultService().reset();
        open("9.90",
            std::string(R"({"code":1,"ttb":"500","djq":"20","xingbi":20,"discount":"0.8","data":[{"z":)") + c.way
                + "}]}");
        ApiReply reply = ApiReply::withJson(c.reply);
        if (!c.appResult)
            reply.fault = ApiReply::Fault::Stall;
        server.reply(c.path, reply);
        // Several rounds use the same path, so the wait is for one request more than there were
        // before the tap.
        const size_t sent = requestsTo(c.path).size();
        screen->payBtn()->tap();
        if (c.appResult)
            settle([&] { return !AlipayClient::defaultService().orders().empty(); });
        else
            ASSERT_TRUE(runUntil([&] { return requestsTo(c.path).size() == sent + 1; }));
        PLNewPayVC* first = screen;
        ASSERT_TRUE(first->backButton());
        first->backButton()->tap();
        // The loop runs so that the first pay centre is really gone before the second order. As
        // long as it is up, a second order is refused.
        runLoop.runUntilIdle();
        EXPECT_FALSE(isUp());

        // A list of its own for the second order. If the late result reached the wrong callbacks,
        // it would turn up here. It lives until the end of the round, and the second pay centre is
        // closed before that.
        std::vector<Answer> secondAnswers;
        // One request is still held at the server while the second pay centre opens, except in the
        // rounds with a pay app result, whose reply was not held. The count goes back to 0 just
        // before the held reply is released.
        held = c.appResult ? 0 : 1;
        open("30.00", R"({"code":1,"ttb":"500","data":[{"z":1}]})", secondAnswers);
        PLNewPayVC* second = screen;
        ASSERT_NE(second, nullptr);
        held = 0;
        server.releaseStalls();
        if (!c.appResult) {
            // The end of the request shows itself as an answer to the game. In the round that
            // expects no answer there is nothing to wait for but the log line.
            ASSERT_TRUE(runUntil([&] {
                return c.answers.empty() ? logs.text().find("the order is left unpaid") != std::string::npos
                                         : !answers.empty();
            }));
        }
        if (c.appResult) {
            // The result comes back as an address under the same scheme that the order was handed
            // over with.
            const std::string url = AlipayClient::resultURL("PlintoAliPayScheme1089", *c.appResult);
            for (int repeat = 0; repeat < 2; ++repeat) {
                // The screen that placed the order is closed, so the result comes in through the
                // standby callback and goes on to the shared PLPayPlug. With "9000" there is no
                // screen left to poll from, and the game is told of the success directly.
                AlipayClient::defaultService().processOrderWithPaymentResultStandbyCallback(
                    url, [](const JsonValue& result) { PLPayPlug::sharedInstance().setAlipayResultDic(result); });
                runLoop.runUntilIdle();
            }
        }
        settle();
        // The whole list is compared, so a repeated answer from the second delivery of the same
        // result would fail here.
        EXPECT_EQ(texts(answers), c.answers);
        EXPECT_TRUE(secondAnswers.empty());
        // The second order is untouched by the late result: the same screen, no notice or page
        // over it, a button that can be tapped and its own amount.
        EXPECT_EQ(PLNewPayVC::openScreen(), second);
        EXPECT_EQ(second->noticeView(), nullptr);
        EXPECT_EQ(second->webPayPage(), nullptr);
        EXPECT_TRUE(second->payBtn()->isEnabled());
        EXPECT_EQ(PLNewPayVC::order().amount, "30.00");
        second->backButton()->tap();
        runLoop.runUntilIdle();
        EXPECT_TRUE(secondAnswers.empty());
    }
}

// A pay centre still up when its SDK run stopped holds its own order: its
// back button closes it, in a new run or in none.
TEST_F(PLNewPayVCTest, APayCentreThatOutlivesItsSdkRunClosesOnItsBackButton)
{
    for (const bool restarted : { true, false }) {
        SCOPED_TRACE(restarted ? "a new run" : "no run");
        open("6.00");
        PLNewPayVC* old = screen;
        // The SDK run ends while the screen is still presented. From here on the old screen cannot
        // count on the run it was opened in.
        PLSdkContext::stop();
        if (restarted)
            startSession();
        ASSERT_TRUE(old->backButton());
        old->backButton()->tap();
        runLoop.runUntilIdle();
        EXPECT_FALSE(isUp());
        EXPECT_TRUE(answers.empty());
        // In the round without a run a new one is started after the old screen has closed, because
        // the order below needs a session.
        if (!restarted)
            startSession();
        // The closed pay centre must not be left registered in the new run, or the next order
        // would be refused as a second one.
        EXPECT_EQ(PLNewPayVC::openScreen(), nullptr);
        // The new run's pay centre opens for its own order.
        open("7.00");
        EXPECT_EQ(PLNewPayVC::order().amount, "7.00");
        screen->backButton()->tap();
        runLoop.runUntilIdle();
        // The Alipay client is shared and outlives the run, so it is pointed at the queue of the
        // run that is current now. Both rounds have one at this point.
        AlipayClient::defaultService().setQueueAndURLPath(PLSdkContext::current().mainQueue(), nullptr);
    }
}

// These are plain calculations on texts, so the test needs no session and no screen.
TEST(PLNewPayVCMoney, CalculateMoneyRoundsDownAndCoinsRoundUpExactly)
{
    // The factor is passed in the six-place form that a discount writes, such as "0.800000". 999
    // hundredths times 0.85 are 849.15 and are cut to 8.49.
    EXPECT_EQ(PLNewPayVC::calculateMoneyMoney1Way("6.00", "0.800000", "*"), "4.8");
    EXPECT_EQ(PLNewPayVC::calculateMoneyMoney1Way("9.99", "0.850000", "*"), "8.49");
    // This subtraction may go below 0, unlike minusAtLeastZero(), which stops at 0.
    EXPECT_EQ(PLNewPayVC::calculateMoneyMoney1Way("10", "15", "-"), "-5");
    EXPECT_EQ(PLNewPayVC::calculateMoneyMoney1Way("30", "5.5", "-"), "24.5");
    // No amount at all, rather than one the order could go out with.
    EXPECT_EQ(PLNewPayVC::calculateMoneyMoney1Way("x", "1", "-"), "");
    // An unknown operator gives the same empty text as a value that is not a number.
    EXPECT_EQ(PLNewPayVC::calculateMoneyMoney1Way("6", "1", "/"), "");
    EXPECT_EQ(PLNewPayVC::calculateMoneyMoney1Way("6", "NaN", "-"), "");
    const std::pair<const char*, int64_t> coins[]
        = { { "0.1", 1 }, { "4.8", 48 }, { "8.49", 85 }, { "6.00", 60 }, { "104857.91", 1048580 } };
    for (const auto& [amount, expected] : coins)
        EXPECT_EQ(PLMoney::fromText(amount)->coins(), expected) << amount;
}

} // namespace
} // namespace vorel::test

// The pay order without a screen, against the loopback platform API on the
// manual clock: what the observer is told of the pay ways, the order
// requests and the result poll, the exact amounts, one answer to the game
// for each attempt that ends, and the order kept for the SDK's run.
#include "plsdk/pay/PLPayOrder.h"
#include "tests/plsdk/pay/PayTestSession.h"

namespace vorel::test {
namespace {

// Runs the shared PLPayOrder against replies set on the loopback server and a clock moved by hand.
// The observer here writes a short line to `events` for each call, and the game's two callbacks
// write theirs to `answers`, so tests compare whole sequences. A test begins an order, usually
// loads its ways and chooses a style, then pays or starts the poll. It waits with runUntil for
// what should come and with settle to show that nothing more does.
struct Told : PLPayOrder::Observer {
    void payWaysDidLoad(const PLPayWays& ways) override
    {
        events.push_back("ways " + std::to_string(ways.offered.size()));
    }
    void payWaysWereRefused(const std::optional<std::string>& message) override
    {
        events.push_back("refused " + message.value_or("-"));
    }
    void payWaysDidFail() override { events.push_back("no ways"); }
    void payRequestWillStart() override { events.push_back("sending"); }
    void payRequestDidFail(const std::string& message) override { events.push_back("failed " + message); }
    void webPayPageIsReady(const std::string& url, const std::string& title, bool isGFWXH5) override
    {
        events.push_back("page " + url + " " + title + (isGFWXH5 ? " wx" : ""));
    }
    void payResultDidChange(const PLPayResult& result) override
    {
        // Kept whole beside the event line, because the line carries only the text and the poll
        // test also needs the state, error and status.
        results.push_back(result);
        events.push_back("result " + result.line());
    }
    // Calls close() while the order is still notifying its observer; the balance test then expects
    // the success answer to reach the game all the same.
    void balanceOrderDidSucceed() override
    {
        // The screen closes the order before the game hears it.
        PLPayOrder::current().close();
        events.push_back("paid");
    }

    std::vector<std::string> events;
    std::vector<PLPayResult> results;
};

class PLPayOrderTest : public PayTestSession {
protected:
    void SetUp() override { startSession(); }

    // Answers are stored as "success message money" or "failure message code money", so "failure
    // 余额不足 3 6.00" is code 3 on an order of 6.00. Only the amount varies between tests.
    PLPayOrder& begin(const std::string& amount)
    {
        PLPayOrder& order = PLPayOrder::current();
        order.begin({ "role-7", "s3", amount, "", "", "cp-1", "元宝", "60元宝", std::nullopt,
            [this](const std::string& message, const std::string& money) {
                answers.push_back("success " + message + " " + money);
            },
            [this](const std::string& message, const std::string& code, const std::string& money) {
                answers.push_back("failure " + message + " " + code + " " + money);
            } });
        order.setObserver(&told);
        return order;
    }
    // Begins an order and loads its ways from `ways`.
    PLPayOrder& loaded(const std::string& amount, const std::string& ways)
    {
        // Set before the request goes out, so that the reply is there to meet it.
        server.replyJson("pay/getPayWayios", ways);
        PLPayOrder& order = begin(amount);
        order.loadPayWays();
        // The first event of whatever kind ends the wait, which lets a refused reply use this
        // helper too.
        EXPECT_TRUE(runUntil([&] { return !told.events.empty(); }));
        return order;
    }

    Told told;
    std::vector<std::string> answers;
};

TEST_F(PLPayOrderTest, WorksOutTheAmountOfEachStyleFromTheWaysAndTheCoupon)
{
    PLPayOrder& order
        = loaded("10.00", R"({"code":1,"ttb":"500","djq":"8","discount":"0.8","data":[{"z":1},{"z":4}]})");
    EXPECT_EQ(told.events, std::vector<std::string> { "ways 2" });
    EXPECT_EQ(order.firstSelected(), uint64_t(PayStylePtb));
    // 10.00 at a discount of 0.8 is 8, written without trailing zeros.
    EXPECT_EQ(order.fields().realAmount, "8");
    // Coins are counted ten to the yuan on the discounted amount: 8 gives 80. The next style
    // ignores the discount and keeps 10.00 as the game wrote it.
    EXPECT_EQ(order.amountTextOfStyle(PayStylePtb), "80平台币");
    EXPECT_EQ(order.amountTextOfStyle(PayStyleDjq), "10.00元");
    EXPECT_EQ(order.discountTextOfStyle(PayStyleAlipay), "（8.0折）");
    EXPECT_EQ(order.discountTextOfStyle(PayStyleStars), "");

    PLCouponsModel coupon;
    coupon.cid = "305";
    coupon.coupon_money = "3";
    coupon.pay_money = "10";
    ASSERT_TRUE(order.chooseCoupon(coupon));
    EXPECT_EQ(order.fields().couponId, "305");
    // Without the discount the coupon simply comes off: 10.00 less 3 is 7.
    EXPECT_EQ(order.amountTextOfStyle(PayStyleDjq), "7元");
    // The coupon comes off before the discount: (10 - 3) x 0.8 = 5.6. The other way round would
    // give 8 - 3 = 5.
    EXPECT_EQ(order.amountTextOfStyle(PayStyleAlipay), "5.6元");

    // A coupon without a value changes nothing.
    coupon.cid = "306";
    coupon.coupon_money = "abc";
    // The refusal must leave the earlier coupon whole, its id as well as its value.
    EXPECT_FALSE(order.chooseCoupon(coupon));
    EXPECT_EQ(order.fields().couponId, "305");
    EXPECT_EQ(order.amountTextOfStyle(PayStyleDjq), "7元");
}

TEST_F(PLPayOrderTest, TellsOfRefusedAndMissingWays)
{
    loaded("6.00", R"({"code":0,"msg":"维护中"})");
    EXPECT_EQ(told.events, std::vector<std::string> { "refused 维护中" });
    // Without a known balance every style may be chosen.
    EXPECT_TRUE(PLPayOrder::current().canChoose(PayStylePtb));
}

TEST_F(PLPayOrderTest, ABalanceOrderClosesTheOrderThenAnswersOnce)
{
    PLPayOrder& order = loaded("6.00", R"({"code":1,"ttb":"125","data":[{"z":1}]})");
    order.setPayStyle(PayStylePtb);

    server.replyJson("Ttbpaynew/ttbnew", R"({"z":3,"c":"余额不足"})");
    order.pay();
    ASSERT_TRUE(runUntil([&] { return answers.size() == 1; }));
    // The reply's "z" becomes the failure code and its "c" the message, while the money is the
    // order's own text.
    EXPECT_EQ(answers, std::vector<std::string> { "failure 余额不足 3 6.00" });

    // A failed attempt leaves the order open, so the same order can be paid again without a new
    // begin().
    server.replyJson("Ttbpaynew/ttbnew", R"({"z":1,"c":"支付成功"})");
    order.pay();
    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
    // Gives a second answer time to arrive; without it the count of two below would prove little.
    settle();
    EXPECT_EQ(told.events, (std::vector<std::string> { "ways 1", "sending", "failed 余额不足", "sending", "paid" }));
    EXPECT_EQ(answers.back(), "success 支付成功 6.00");
    EXPECT_EQ(answers.size(), 2u);
    // The request carries coins, not yuan: 6.00 x 10 = 60.
    EXPECT_EQ(requestsTo("Ttbpaynew/ttbnew").back().jsonText("p"), "60");
    // Closed: the worked-out amounts went, the order's own stayed.
    EXPECT_EQ(order.fields().realAmount, "");
    EXPECT_EQ(order.fields().amount, "6.00");
}

TEST_F(PLPayOrderTest, AStyleWithAnUnknownBalanceSendsNothing)
{
    PLPayOrder& order = loaded("6.00", R"({"code":1,"ttb":"abc","data":[{"z":1},{"z":2}]})");
    // The style is set directly, past the check a screen would make with canChoose, so pay()
    // itself has to stop. It does so before "sending" is told.
    order.setPayStyle(PayStylePtb);
    order.pay();
    settle();
    EXPECT_TRUE(requestsTo("Ttbpaynew/ttbnew").empty());
    EXPECT_EQ(told.events, std::vector<std::string> { "ways 2" });
}

TEST_F(PLPayOrderTest, ThePollConfirmsAWebPaymentAndStopsAtTheFirstYes)
{
    PLPayOrder& order = loaded("6.00", R"({"code":1,"data":[{"z":2}]})");
    order.setPayStyle(PayStyleAlipay);
    server.replyJson("H5pay/pay", R"({"z":1,"c":"http://127.0.0.1:9/p","b":"ok"})");
    order.pay();
    // The three events are the ways, the sending and the page.
    ASSERT_TRUE(runUntil([&] { return told.events.size() == 3; }));
    // The line has no " wx" at its end, so Alipay's page is opened in the plain mode.
    EXPECT_EQ(told.events.back(), "page http://127.0.0.1:9/p 支付宝支付");

    server.replyJson("Pay/getUserSuccess", R"({"z":0})");
    order.webPayDidReturn();
    // The first query goes out on the return itself; the clock has not moved yet.
    ASSERT_TRUE(runUntil([&] { return requestsTo("Pay/getUserSuccess").size() == 1; }));
    settle();
    ASSERT_EQ(told.results.size(), 1u);
    EXPECT_EQ(told.results[0].state, PLPayResult::State::Paying);
    EXPECT_EQ(told.results[0].line(), "支付中...");
    // While the payment is unconfirmed the result already carries an error, so an answer given now
    // would be no success.
    ASSERT_TRUE(told.results[0].error);
    EXPECT_TRUE(order.isPolling());
    EXPECT_EQ(requestsTo("Pay/getUserSuccess").size(), 1u);
    EXPECT_EQ(requestsTo("Pay/getUserSuccess")[0].jsonText("z"), userName);

    // Changed before the clock moves, so that the next tick reads the yes.
    server.replyJson("Pay/getUserSuccess", R"({"z":1})");
    clock.advance(PLPayOrder::pollInterval);
    ASSERT_TRUE(runUntil([&] { return told.results.size() == 2; }));
    EXPECT_EQ(told.results[1].state, PLPayResult::State::Paid);
    EXPECT_FALSE(told.results[1].error);
    EXPECT_FALSE(order.isPolling());
    // Ten further intervals would show up as extra requests if the timer were still running; the
    // total stays at two.
    clock.advance(10 * PLPayOrder::pollInterval);
    settle();
    EXPECT_EQ(requestsTo("Pay/getUserSuccess").size(), 2u);

    // The notice's answer is the result's.
    order.answer(told.results[1].error, told.results[1].status);
    EXPECT_EQ(answers, std::vector<std::string> { "success 支付成功 6.00" });
}

TEST_F(PLPayOrderTest, ThePollGivesUpAfterItsCount)
{
    // The poll needs no pay ways and no payment, only an order that has begun.
    PLPayOrder& order = begin("6.00");
    server.replyJson("Pay/getUserSuccess", R"({"z":0})");
    order.loadTimer();
    // Runs three ticks past the limit so that a poll which does not stop is caught. Settling after
    // each tick lets its reply arrive before the next one is due.
    for (int tick = 0; tick < PLPayOrder::pollCount + 3; ++tick) {
        clock.advance(PLPayOrder::pollInterval);
        settle();
    }
    // Waits for at least the full count, then the exact comparison below rules out any request
    // beyond it.
    ASSERT_TRUE(runUntil([&] { return requestsTo("Pay/getUserSuccess").size() >= size_t(PLPayOrder::pollCount); }));
    settle();
    EXPECT_EQ(requestsTo("Pay/getUserSuccess").size(), size_t(PLPayOrder::pollCount));
    EXPECT_FALSE(order.isPolling());
}

TEST_F(PLPayOrderTest, RepliesToAClosedOrderDoNothing)
{
    server.replyJson("pay/getPayWayios", R"({"code":1,"data":[{"z":1}]})");
    server.replyJson("Pay/getUserSuccess", R"({"z":1})");
    PLPayOrder& order = begin("6.00");
    order.loadPayWays();
    order.loadTimer();
    // Both the ways request and the poll are under way here, and both replies would be good news,
    // so one that got through would leave an event.
    order.close();
    settle();
    clock.advance(PLPayOrder::pollInterval);
    settle();
    EXPECT_TRUE(told.events.empty());
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(order.isPolling());

    // A new order drops what the last one had under way.
    begin("7.00").loadPayWays();
    // Begun without a close() in between: begin() itself has to discard the ways request of the
    // 7.00 order.
    begin("8.00");
    settle();
    EXPECT_TRUE(told.events.empty());
    EXPECT_EQ(order.fields().amount, "8.00");
    // With no ways loaded there is no discount, so the amount to pay equals the order's amount.
    EXPECT_EQ(order.fields().realAmount, "8.00");
}

TEST_F(PLPayOrderTest, TheOrderIsTheSdkRunsAndGoesWithIt)
{
    PLPayOrder* first = &begin("6.00");
    // The address is compared only before stop(), as the order ends with the session and the
    // pointer must not be used after it.
    EXPECT_EQ(&PLPayOrder::current(), first);
    PLSdkContext::stop();
    startSession();
    EXPECT_EQ(PLPayOrder::current().fields().amount, "");
    EXPECT_FALSE(PLPayOrder::current().isOpen());
}

} // namespace
} // namespace vorel::test

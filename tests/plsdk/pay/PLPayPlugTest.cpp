// The Alipay hand-over end to end: a coin purchase's order from the loopback
// server goes to the Alipay stand-in with the game's return scheme, the
// stand-in's answer comes back as a URL through the application's URL path,
// and the pay screen hears one message per hand-over.
#include "plsdk/pay/PLPayPlug.h"
#include "platform/alipay/AlipayClient.h"
#include "plsdk/pay/PLPayAPI.h"
#include "tests/plsdk/pay/PayTestSession.h"

namespace vorel::test {
namespace {

// Follows a payment from PLPayPlug::doPay to AlipayClient and back as a URL, which the fixture's
// handler passes through the standby callback to setAlipayResultDic. Both ends are shared
// instances, so each test sets the outcome before handing over, and TearDown resets the client.
// `urls` records what reached the application and `heard` what the screen's callback received;
// comparing the two shows which results were passed on and which were merely kept.
struct Heard {
    uint64_t payWay { 99 };
    std::string message;
    std::optional<PLPayError> error;
};

class PLPayPlugTest : public PayTestSession {
protected:
    void SetUp() override
    {
        startSession();
        // What the application does with a "safepay" URL handed to it.
        AlipayClient::defaultService().setQueueAndURLPath(
            PLSdkContext::current().mainQueue(), [this](const std::string& url) {
                // Recorded before the URL is processed; pay() watches this count to learn that an
                // answer came back.
                urls.push_back(url);
                AlipayClient::defaultService().processOrderWithPaymentResultStandbyCallback(
                    url, [](const JsonValue& result) { PLPayPlug::sharedInstance().setAlipayResultDic(result); });
            });
    }
    void TearDown() override
    {
        AlipayClient::defaultService().reset();
        // The handler captures the fixture, so it has to be removed before the fixture's members
        // go.
        AlipayClient::defaultService().setQueueAndURLPath(DispatchQueue::main(), nullptr);
    }

    // Hands `signStr` over and runs the loop until the app's URL came back;
    // what the callback heard.
    std::vector<Heard> pay(const std::string& signStr)
    {
        // Leaves only this hand-over's messages in `heard`, which lets callers expect exactly one.
        heard.clear();
        PLPayPlug& plug = PLPayPlug::sharedInstance();
        plug.setPayWay(PLPayPlug::alipayApp);
        AlipayInfo info;
        info.signStr = signStr;
        plug.setAlipayInfo(info);
        const size_t before = urls.size();
        plug.doPay([this](uint64_t payWay, const std::string& message, const std::optional<PLPayError>& error) {
            heard.push_back({ payWay, message, error });
        });
        // Waits for one more URL than before, not for a message, so a missing message shows as an
        // empty `heard` and does not hang the wait.
        EXPECT_TRUE(runUntil([&] { return urls.size() > before; }));
        // Drains what is still queued, so that a second message for the same hand-over would be
        // seen.
        runLoop.runUntilIdle();
        return heard;
    }

    std::vector<std::string> urls;
    std::vector<Heard> heard;
};

TEST_F(PLPayPlugTest, ACoinPurchaseGoesToTheAppAndItsAnswerComesBack)
{
    server.replyJson("Alipay/alipay", R"({"z":1,"c":"SIGNED"})");
    std::optional<AlipayInfo> order;
    // No failure callback is needed: "z" 1 is a success, and its "c" becomes the string to sign
    // over to Alipay.
    PLPayAPI::doBuyPtbByAlipayWithMoneySuccessFailed(
        "30", [&](const AlipayInfo& info) { order = info; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return order.has_value(); }));

    AlipayClient::defaultService().setOutcome(AlipayClient::Outcome { "9000", "" });
    PLPayPlug& plug = PLPayPlug::sharedInstance();
    plug.setPayWay(PLPayPlug::alipayApp);
    plug.setAlipayInfo(*order);
    // Written out rather than through pay(), because the test must look at `heard` after doPay
    // returns and before the loop runs.
    plug.doPay([this](uint64_t payWay, const std::string& message, const std::optional<PLPayError>& error) {
        heard.push_back({ payWay, message, error });
    });
    const auto& orders = AlipayClient::defaultService().orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].orderString, "SIGNED");
    EXPECT_EQ(orders[0].scheme, "PlintoAliPayScheme1089");
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(runUntil([&] { return !heard.empty(); }));
    runLoop.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].payWay, PLPayPlug::alipayApp);
    EXPECT_EQ(heard[0].message, "充值成功");
    EXPECT_FALSE(heard[0].error);
    ASSERT_EQ(urls.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(urls[0].rfind("PlintoAliPayScheme1089://safepay/", 0), 0u);
}

TEST_F(PLPayPlugTest, ResultStatusesBecomeMessagesAndErrors)
{
    struct Case {
        const char* status;
        const char* memo;
        const char* message;
        std::optional<std::string> domain;
        int64_t code;
    };
    // "9000" alone is a success and "6001" has its own cancel wording; the other statuses share
    // one message. The error's code is the status as a number, and an empty status gives 0.
    const Case cases[] = {
        { "9000", "", "充值成功", std::nullopt, 0 },
        { "6001", "用户中途取消", "取消充值", "支付失败,用户取消支付", 6001 },
        { "4000", "订单支付失败", "充值失败", "支付失败", 4000 },
        { "6002", "网络连接出错", "充值失败", "支付失败", 6002 },
        { "", "", "充值失败", "支付失败", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        AlipayClient::defaultService().setOutcome(AlipayClient::Outcome { c.status, c.memo });
        pay("order-" + std::string(c.status));
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].message, c.message);
        // Must stop the test on a mismatch, since the lines below dereference both optionals.
        ASSERT_EQ(heard[0].error.has_value(), c.domain.has_value());
        if (!c.domain)
            continue;
        EXPECT_EQ(heard[0].error->domain, *c.domain);
        EXPECT_EQ(heard[0].error->code, c.code);
        EXPECT_EQ(heard[0].error->errorInfo, c.memo);
    }
}

TEST_F(PLPayPlugTest, AReplayedOrLateResultReachesNoScreen)
{
    AlipayClient::defaultService().setOutcome(AlipayClient::Outcome { "9000", "" });
    ASSERT_EQ(pay("first").size(), 1u);

    // The same URL again, and a late one, through the application's URL
    // path: they only update the kept result.
    const std::string late = AlipayClient::resultURL("PlintoAliPayScheme1089", { "6001", "late" });
    // The replayed URL is queued first and the late one last, which is why the kept result ends as
    // "6001".
    for (const std::string& url : { urls.back(), late })
        PLSdkContext::current().mainQueue().async([url] {
            AlipayClient::defaultService().processOrderWithPaymentResultStandbyCallback(
                url, [](const JsonValue& result) { PLPayPlug::sharedInstance().setAlipayResultDic(result); });
        });
    runLoop.runUntilIdle();
    // The callback is spent after its first result: two more results add no message.
    EXPECT_EQ(heard.size(), 1u);
    const JsonValue& kept = PLPayPlug::sharedInstance().alipayResultDic();
    ASSERT_TRUE(kept.IsObject());
    EXPECT_STREQ(kept["resultStatus"].GetString(), "6001");
    EXPECT_STREQ(kept["memo"].GetString(), "late");

    // The next hand-over hears its own result.
    AlipayClient::defaultService().setOutcome(AlipayClient::Outcome { "4000", "" });
    pay("second");
    ASSERT_EQ(heard.size(), 1u);
    // The message belongs to "4000"; the kept "6001" would have read "取消充值".
    EXPECT_EQ(heard[0].message, "充值失败");
}

} // namespace
} // namespace vorel::test

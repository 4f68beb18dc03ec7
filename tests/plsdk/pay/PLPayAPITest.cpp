// The pay orders against the loopback platform API: each order's path,
// transport and keys as the server received them, values left out when
// missing, and every kind of reply ending in exactly one answer.
#include "plsdk/pay/PLPayAPI.h"
#include "tests/plsdk/pay/PayTestSession.h"

#include <map>
#include <memory>

namespace vorel::test {
namespace {

using Keys = std::map<std::string, std::string>;

// What an operation answered, as one line: "ok:<value>" or "fail:<message>[/<code>]".
struct Answers {
    // Each callback call appends one entry, so the size of this list is the number of answers and
    // an empty list means that none has arrived yet.
    std::vector<std::string> lines;
};

// The tests depend on a fixed sequence: script the server's reply, make the call with a fresh
// Answers, run finish(), and then read the request back. The session values they compare against,
// such as userName and gameID, come from the base fixture.
class PLPayAPITest : public PayTestSession {
protected:
    void SetUp() override { startSession(); }

    // Runs the loop until the operation answered, then on until idle, so a
    // second answer would be seen too.
    std::vector<std::string> finish(const std::shared_ptr<Answers>& answers)
    {
        // This expectation is not fatal. If no answer arrives, the test goes on and finish()
        // returns an empty list, which then also fails the caller's own check on the answers.
        EXPECT_TRUE(runUntil([&] { return !answers->lines.empty(); }));
        runLoop.runUntilIdle();
        return answers->lines;
    }

    // The keys of the last request as the server decoded them.
    Keys lastKeys()
    {
        // back() needs at least one recorded request, so call this after finish(), when the order
        // has reached the server. In a test that makes several orders, the last request belongs to
        // the newest one.
        const ApiRequest request = server.requests().back();
        Keys keys;
        if (request.transport == ApiTransport::Form) {
            // If a form repeats a key, the later value overwrites the earlier one, so a comparison
            // of the resulting map would not reveal the repetition.
            for (const auto& [key, value] : request.fields)
                keys[key] = value;
            return keys;
        }
        // The expectation records the failure but does not stop the function, so the same
        // condition is tested again below. Without that return, GetObject() would run on a missing
        // body or on one that is not an object.
        EXPECT_TRUE(request.json && request.json->IsObject());
        if (!request.json || !request.json->IsObject())
            return keys;
        for (const auto& member : request.json->GetObject()) {
            EXPECT_TRUE(member.value.IsString()) << member.name.GetString();
            // A value that is not a string keeps its key with a marker as its value. An amount
            // sent as the number 6.0 therefore shows up as "<not text>" under "p" in the map
            // difference, and not as a missing key.
            keys[member.name.GetString()] = member.value.IsString() ? member.value.GetString() : "<not text>";
        }
        return keys;
    }
};

using Value = PLPayAPI::Value;

// The order values every call of the key table sends.
const Value money = "6.00", realMoney = "4.8", cid = "c7", orderNumber = "o-1", discount = "0.80", roleId = "r1",
            serverId = "s1", productName = "钻石", productDesc = "60 钻石", cpExtend = "ext&x=1";
// The coin amounts differ from the money amounts so that the key table can tell them apart:
// ptbOrder() must produce "p" as "60", while the other orders with a "p" key produce "6.00".
const Value coins = "60", realCoins = "48";

// One order operation made with fixed values, answering into `answers`.
using Call = std::function<void(std::shared_ptr<Answers> answers)>;

PLPayAPI::PageSuccess pageOk(std::shared_ptr<Answers> answers)
{
    return [answers](const NotifyServer& server) {
        answers->lines.push_back("ok:" + server.url.value_or("") + "|" + server.messge.value_or(""));
    };
}
// Records the sign string in place of a page address, so there is no bar and no message part in
// the line.
PLPayAPI::AlipaySuccess alipayOk(std::shared_ptr<Answers> answers)
{
    return [answers](const AlipayInfo& info) { answers->lines.push_back("ok:" + info.signStr.value_or("")); };
}
// Used by the orders whose failure carries a message alone. When such an order ends with code 11,
// the message itself is "11" and the line reads "fail:11", without a slash.
PLPayAPI::MessageFailure failed(std::shared_ptr<Answers> answers)
{
    return [answers](const std::string& message) { answers->lines.push_back("fail:" + message); };
}
// The code goes after the slash, so a reply with "z" 3 and "c" "平台币不足" is recorded as
// "fail:平台币不足/3".
PLPayAPI::CodeFailure failedWithCode(std::shared_ptr<Answers> answers)
{
    return [answers](const std::string& message, const std::string& code) {
        answers->lines.push_back("fail:" + message + "/" + code);
    };
}

// Building the Call sends nothing; the order starts when the table loop invokes it. The lambda
// keeps the pointer and not a copy of the text, so pass a string literal or something else that
// outlives the Call.
Call h5Order(const char* payType)
{
    return [payType](std::shared_ptr<Answers> answers) {
        PLPayAPI::
            doH5PayWithMoneyRealMoneyCidOrderNumberDiscountPayTypeRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
                money, realMoney, cid, orderNumber, discount, payType, roleId, serverId, productName, productDesc,
                cpExtend, pageOk(answers), failed(answers));
    };
}
// The path goes in as the order's url argument, and the tests expect the request to arrive at that
// same path. No pay type is passed, yet the server must still see "z" as "wx".
Call wxOrder(const char* path)
{
    return [path](std::shared_ptr<Answers> answers) {
        PLPayAPI::
            doWxPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
                money, realMoney, cid, orderNumber, discount, roleId, serverId, productName, productDesc, cpExtend,
                path, pageOk(answers), failed(answers));
    };
}
// Takes the same arguments as the WeChat order but answers with a sign string. The pay type is
// again not an argument, and the key table expects "zfb".
Call alipayAppOrder(const char* path)
{
    return [path](std::shared_ptr<Answers> answers) {
        PLPayAPI::
            doAlipayAppPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
                money, realMoney, cid, orderNumber, discount, roleId, serverId, productName, productDesc, cpExtend,
                path, alipayOk(answers), failed(answers));
    };
}
// The balance order that takes an order number and a discount, and the one paid with the coin
// amounts. Its failure callback receives a code as well as a message.
Call ptbOrder()
{
    return [](std::shared_ptr<Answers> answers) {
        PLPayAPI::
            doPtbPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
                coins, realCoins, cid, orderNumber, discount, roleId, serverId, productName, productDesc, cpExtend,
                [answers](const PtbPay& pay) { answers->lines.push_back("ok:" + pay.orderID.value_or("")); },
                failedWithCode(answers));
    };
}
// This order has no parameter for an order number or a discount, which is why its expected keys
// are built without "xx".
Call djqOrder()
{
    return [](std::shared_ptr<Answers> answers) {
        PLPayAPI::doDjqPayWithMoneyRealMoneyCidRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
            money, realMoney, cid, roleId, serverId, productName, productDesc, cpExtend,
            [answers](const DiscountPayWay& pay) { answers->lines.push_back("ok:" + pay.orderID.value_or("")); },
            failedWithCode(answers));
    };
}
// Passes exactly the same values as djqOrder(), so the two requests differ in their path and in
// "z" ("xb" here, "djq" there).
Call starsOrder()
{
    return [](std::shared_ptr<Answers> answers) {
        PLPayAPI::doStarsPayWithMoneyRealMoneyCidRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
            money, realMoney, cid, roleId, serverId, productName, productDesc, cpExtend,
            [answers](const DiscountPayWay& pay) { answers->lines.push_back("ok:" + pay.orderID.value_or("")); },
            failedWithCode(answers));
    };
}
// A purchase takes nothing but the amount. "25.0" must reach the server as written, with its
// trailing zero, because the keys are compared as text.
Call buyByAlipay()
{
    return [](std::shared_ptr<Answers> answers) {
        PLPayAPI::doBuyPtbByAlipayWithMoneySuccessFailed("25.0", alipayOk(answers), failed(answers));
    };
}
Call buyByWx()
{
    return [](std::shared_ptr<Answers> answers) {
        PLPayAPI::doBuyPtbByWxWithMoneySuccessFailed("25.0", pageOk(answers), failed(answers));
    };
}

// Whole key maps are compared, so an extra key fails a case just as a missing or wrong one does.
TEST_F(PLPayAPITest, OrdersReachTheServerWithTheirPathTransportAndKeys)
{
    const std::string adid = advertisingIdentifier();
    // The orders that end in a page or an app.
    auto pageKeys = [&](const char* payType) {
        return Keys { { "z", payType }, { "p", "6.00" }, { "xx", "0.80" }, { "b", "4.8" }, { "cid", "c7" },
            { "c", userName }, { "d", "r1" }, { "e", "s1" }, { "f", gameID }, { "x", "o-1" }, { "y", "60 钻石" },
            { "j", appID }, { "k", channelID }, { "tr", subUserName }, { "h", adid }, { "l", "钻石" },
            { "n", "ext&x=1" }, { "os", "ios" } };
    };
    // The orders paid from a balance: the same letters, other values.
    auto balanceKeys = [&](const char* payType, const char* p, const char* b, bool withDiscount) {
        // The letters do not mean the same as in pageKeys: "c" is the advertising identifier here
        // and the user name there, "x" is the role and not the order number, and "y" is the
        // pass-through text and not the description. The order number that ptbOrder() passes in
        // appears under no key, so sending it would fail the comparison.
        Keys keys { { "z", payType }, { "p", p }, { "b", b }, { "cid", "c7" }, { "c", adid }, { "d", appID },
            { "e", channelID }, { "f", userName }, { "x", "r1" }, { "y", "ext&x=1" }, { "j", gameID }, { "k", "钻石" },
            { "tr", subUserName }, { "h", "s1" }, { "l", "60 钻石" }, { "os", "ios" } };
        if (withDiscount)
            keys["xx"] = "0.80";
        return keys;
    };
    // The amount travels in "b" and there is no "p". The application, sub-user, role and server
    // values are not expected either.
    auto purchaseKeys = [&](const char* payType) {
        return Keys { { "z", payType }, { "b", "25.0" }, { "c", userName }, { "os", "ios" }, { "h", adid },
            { "j", gameID }, { "k", channelID } };
    };
    struct Case {
        const char* path;
        ApiTransport transport;
        Call call;
        Keys keys;
    };
    // The H5 order appears twice because its pay type argument decides "z". The WeChat and
    // Alipay-app orders appear twice because the same keys must arrive at whichever path the
    // caller names.
    const Case cases[] = {
        { "H5pay/pay", ApiTransport::Scrambled, h5Order("wx"), pageKeys("wx") },
        { "H5pay/pay", ApiTransport::Scrambled, h5Order("zfb"), pageKeys("zfb") },
        { "wxh5/h5pay", ApiTransport::Scrambled, wxOrder("wxh5/h5pay"), pageKeys("wx") },
        { "Wxh5other/h5pay", ApiTransport::Scrambled, wxOrder("Wxh5other/h5pay"), pageKeys("wx") },
        { "Alipayapp/apppayios", ApiTransport::Form, alipayAppOrder("Alipayapp/apppayios"), pageKeys("zfb") },
        { "Alipayappother/apppayios", ApiTransport::Form, alipayAppOrder("Alipayappother/apppayios"), pageKeys("zfb") },
        { "Ttbpaynew/ttbnew", ApiTransport::Scrambled, ptbOrder(), balanceKeys("ptb", "60", "48", true) },
        { "Ttbpaynew/djqpay", ApiTransport::Scrambled, djqOrder(), balanceKeys("djq", "6.00", "4.8", false) },
        { "Ttbpaynew/starcoinpay", ApiTransport::Scrambled, starsOrder(), balanceKeys("xb", "6.00", "4.8", false) },
        { "Alipay/alipay", ApiTransport::Scrambled, buyByAlipay(), purchaseKeys("zfb") },
        { "Wxh5ptb/wxpay", ApiTransport::Scrambled, buyByWx(), purchaseKeys("wx") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + std::string(" ") + c.keys.at("z"));
        // One body serves all the orders as a success: "z" and "code" both say 1, "c" and "data"
        // both hold a usable address, and "b" stands in as message or order number. What was
        // answered is not checked here, just that there was one answer.
        server.replyJson(
            c.path, R"({"z":1,"code":1,"b":"m","c":"https://pay.example/p","data":"https://pay.example/w"})");
        auto answers = std::make_shared<Answers>();
        c.call(answers);
        EXPECT_EQ(finish(answers).size(), 1u);
        const ApiRequest request = server.requests().back();
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.transport, c.transport);
        if (c.transport == ApiTransport::Form)
            EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        else
            EXPECT_EQ(request.header("Content-Type"), "text/html");
        EXPECT_EQ(lastKeys(), c.keys);
    }
}

// Leaving a value out means that its key is absent from the request, not that it is sent as empty
// text, hence the checks on count() and not on the value.
TEST_F(PLPayAPITest, MissingValuesAreLeftOut)
{
    // This has to come after startSession() and before the orders. It changes the shared instance
    // and so holds for both orders below, each of which must lack "tr".
    ShareVale::sharedInstance().setSubUserName(std::nullopt);
    server.replyJson("Ttbpaynew/ttbnew", R"({"z":1,"b":"order-1"})");
    auto answers = std::make_shared<Answers>();
    PLPayAPI::doPtbPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
        coins, realCoins, std::nullopt, orderNumber, discount, roleId, serverId, productName, productDesc, std::nullopt,
        [answers](const PtbPay&) { answers->lines.push_back("ok"); }, failedWithCode(answers));
    EXPECT_EQ(finish(answers), std::vector<std::string> { "ok" });
    Keys keys = lastKeys();
    EXPECT_EQ(keys.count("cid"), 0u);
    EXPECT_EQ(keys.count("tr"), 0u);
    // In this order "y" carries the pass-through text, which was given as nullopt. In the H5 order
    // below, the same letter carries the product description.
    EXPECT_EQ(keys.count("y"), 0u);
    EXPECT_EQ(keys.at("p"), "60");

    server.replyJson("H5pay/pay", R"({"z":1,"c":"https://pay.example/p"})");
    // A new record is needed because finish() waits for a list that is not empty. The old one
    // already holds "ok", so the wait would end before the second order was answered.
    answers = std::make_shared<Answers>();
    PLPayAPI::
        doH5PayWithMoneyRealMoneyCidOrderNumberDiscountPayTypeRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
            money, money, std::nullopt, std::nullopt, std::nullopt, "zfb", std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, pageOk(answers), failed(answers));
    EXPECT_EQ(finish(answers).size(), 1u);
    keys = lastKeys();
    // One key for each of the eight values passed as nullopt, plus "tr" for the cleared sub-user
    // name. The amounts and the pay type were given, and "z" is checked afterwards to show that
    // the request still carries its keys.
    for (const char* key : { "cid", "x", "xx", "d", "e", "l", "y", "n", "tr" })
        EXPECT_EQ(keys.count(key), 0u) << key;
    EXPECT_EQ(keys.at("z"), "zfb");
}

TEST_F(PLPayAPITest, EveryReplyGivesExactlyOneAnswer)
{
    ApiReply dropped;
    dropped.fault = ApiReply::Fault::Drop;
    // The body would count as a success, so the status 500 is the sole reason for the failure. An
    // order that ignored the status would answer "ok:" with the address or an empty order number.
    ApiReply serverError = ApiReply::withJson(R"({"z":1,"c":"https://pay.example/p"})");
    serverError.status = 500;
    const ApiReply garbage = ApiReply::raw("not scrambled at all");
    struct Case {
        const char* path;
        Call call;
        ApiReply reply;
        std::string answer;
    };
    const Case cases[] = {
        // A web payment page.
        { "H5pay/pay", h5Order("wx"), ApiReply::withJson(R"({"z":1,"b":"去支付","c":"https://pay.example/p?a=1"})"),
            "ok:https://pay.example/p?a=1|去支付" },
        { "H5pay/pay", h5Order("wx"), ApiReply::withJson(R"({"z":"1","c":"HTTP://pay.example/"})"),
            "ok:HTTP://pay.example/|" },
        { "H5pay/pay", h5Order("wx"), ApiReply::withJson(R"({"z":11,"b":"已抵扣"})"), "fail:11" },
        { "H5pay/pay", h5Order("wx"), ApiReply::withJson(R"({"z":"11"})"), "fail:11" },
        { "H5pay/pay", h5Order("wx"), ApiReply::withJson(R"({"z":3,"b":"订单已关闭"})"), "fail:订单已关闭" },
        { "H5pay/pay", h5Order("wx"), ApiReply::withJson(R"({"z":3})"), "fail:服务器错误" },
        { "H5pay/pay", h5Order("wx"), ApiReply::withJson(R"({"z":1,"c":"javascript:alert"})"), "fail:服务器错误" },
        { "H5pay/pay", h5Order("wx"), ApiReply::withJson(R"({"z":1,"c":"file:///etc/passwd"})"), "fail:服务器错误" },
        { "H5pay/pay", h5Order("wx"), ApiReply::withJson(R"({"z":1,"c":"https://"})"), "fail:服务器错误" },
        { "H5pay/pay", h5Order("wx"), ApiReply::withJson(R"({"z":1})"), "fail:服务器错误" },
        { "H5pay/pay", h5Order("wx"), ApiReply::withJson(R"([1,2])"), "fail:服务器错误" },
        { "H5pay/pay", h5Order("wx"), serverError, "fail:服务器错误" },
        { "H5pay/pay", h5Order("wx"), garbage, "fail:服务器错误" },
        { "H5pay/pay", h5Order("wx"), dropped, "fail:服务器错误" },
        // A WeChat page order: "code", "data" and "msg".
        { "wxh5/h5pay", wxOrder("wxh5/h5pay"), ApiReply::withJson(R"({"code":1,"data":"https://wx.example/p"})"),
            "ok:https://wx.example/p|" },
        { "wxh5/h5pay", wxOrder("wxh5/h5pay"), ApiReply::withJson(R"({"code":11,"msg":"x"})"), "fail:11" },
        { "wxh5/h5pay", wxOrder("wxh5/h5pay"), ApiReply::withJson(R"({"code":0,"msg":"下单失败"})"), "fail:下单失败" },
        { "wxh5/h5pay", wxOrder("wxh5/h5pay"), ApiReply::withJson(R"({"code":1,"data":"weixin://wap/pay"})"),
            "fail:服务器错误" },
        { "wxh5/h5pay", wxOrder("wxh5/h5pay"), ApiReply::withJson("{}"), "fail:服务器错误" },
        { "wxh5/h5pay", wxOrder("wxh5/h5pay"), dropped, "fail:服务器错误" },
        // An Alipay-app order, as a form post with a JSON reply.
        { "Alipayappother/apppayios", alipayAppOrder("Alipayappother/apppayios"),
            ApiReply::withJson(R"({"z":1,"c":"SIGNED"})"), "ok:SIGNED" },
        { "Alipayappother/apppayios", alipayAppOrder("Alipayappother/apppayios"), ApiReply::withJson(R"({"z":11})"),
            "fail:11" },
        { "Alipayappother/apppayios", alipayAppOrder("Alipayappother/apppayios"),
            ApiReply::withJson(R"({"z":2,"b":"通道关闭"})"), "fail:通道关闭" },
        { "Alipayappother/apppayios", alipayAppOrder("Alipayappother/apppayios"), serverError, "fail:服务器错误" },
        // Balance orders answer a code with the message.
        { "Ttbpaynew/ttbnew", ptbOrder(), ApiReply::withJson(R"({"z":1,"b":"order-9","c":"ok"})"), "ok:order-9" },
        { "Ttbpaynew/ttbnew", ptbOrder(), ApiReply::withJson(R"({"z":3,"c":"平台币不足"})"), "fail:平台币不足/3" },
        { "Ttbpaynew/ttbnew", ptbOrder(), ApiReply::withJson(R"({"z":"3"})"), "fail:服务器错误/3" },
        { "Ttbpaynew/ttbnew", ptbOrder(), ApiReply::withJson(R"({"c":"?"})"), "fail:?/501" },
        { "Ttbpaynew/ttbnew", ptbOrder(), ApiReply::withJson(R"("text")"), "fail:服务器错误/501" },
        { "Ttbpaynew/ttbnew", ptbOrder(), serverError, "fail:服务器错误/501" },
        { "Ttbpaynew/ttbnew", ptbOrder(), dropped, "fail:服务器错误/501" },
        { "Ttbpaynew/djqpay", djqOrder(), ApiReply::withJson(R"({"z":1,"b":77})"), "ok:77" },
        { "Ttbpaynew/starcoinpay", starsOrder(), ApiReply::withJson(R"({"z":4,"c":"星币不足"})"), "fail:星币不足/4" },
        // Coin purchases: "b" is the message, also for 11.
        { "Alipay/alipay", buyByAlipay(), ApiReply::withJson(R"({"z":1,"c":"SIGNED-2"})"), "ok:SIGNED-2" },
        { "Alipay/alipay", buyByAlipay(), ApiReply::withJson(R"({"z":11,"b":"维护中"})"), "fail:维护中" },
        { "Alipay/alipay", buyByAlipay(), garbage, "fail:服务器错误" },
        { "Wxh5ptb/wxpay", buyByWx(), ApiReply::withJson(R"({"z":1,"b":"m","c":"https://wx.example/q"})"),
            "ok:https://wx.example/q|m" },
        { "Wxh5ptb/wxpay", buyByWx(), ApiReply::withJson(R"({"z":1,"b":"m","c":"alipays://x"})"), "fail:服务器错误" },
    };
    for (const Case& c : cases) {
        // Many rows share a path, so the trace adds the reply's body to show which row failed.
        SCOPED_TRACE(std::string(c.path) + " " + c.reply.json + c.reply.rawBody.value_or(""));
        // The reply is set anew before each call, since consecutive rows often use the same path
        // with a different outcome.
        server.reply(c.path, c.reply);
        auto answers = std::make_shared<Answers>();
        c.call(answers);
        // Comparing the whole list checks the text and the count together: a missing answer leaves
        // it empty, and a second one makes it longer than the single expected line.
        EXPECT_EQ(finish(answers), std::vector<std::string> { c.answer });
    }
}

} // namespace
} // namespace vorel::test

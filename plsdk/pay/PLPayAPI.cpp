/*
 * Turns pay calls into keyed requests, posts them and sorts each reply into success or failure. A
 * small builder collects the keys in one of three shapes: page order, balance order or coin
 * purchase. Two posting helpers send them, each with its own reading of the reply, and the public
 * methods mostly choose the path, shape, pay type and decoder. The Alipay app order goes out
 * through another transport but shares the status rule of the page orders. Nothing is stored
 * between request and reply except the callbacks held by the handlers.
 */
#include "plsdk/pay/PLPayAPI.h"

#include "plsdk/core/NSMutableDictionaryHTTP.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQZamNetTool.h"

namespace vorel {

namespace {

using Value = PLPayAPI::Value;

// A request under construction: a value given as nullopt adds no key.
class Request {
public:
    // An empty string still counts as a value and is passed on; only nullopt leaves the key out.
    void put(std::string_view key, const std::optional<std::string>& value)
    {
        setObjectForOPField(
            m_parameters, value ? std::optional<std::string_view>(*value) : std::optional<std::string_view>(), key);
    }
    const JsonDocument& parameters() const { return m_parameters; }

private:
    // Made an object from the start, because a default rapidjson document is null and cannot take
    // members.
    JsonDocument m_parameters { rapidjson::kObjectType };
};

// Read anew for each request from the current SDK context, so the SDK must be running.
std::string advertisingIdentifier()
{
    return PLSdkContext::current().advertisingIdentifierManager().advertisingIdentifier();
}

// The keys every order starts with: its type, amounts, discount and coupon.
Request orderHead(
    const Value& payType, const Value& money, const Value& discount, const Value& realMoney, const Value& cid)
{
    // An absent argument just shortens the request: an order without a coupon has no "cid".
    Request request;
    request.put("z", payType);
    request.put("p", money);
    request.put("xx", discount);
    request.put("b", realMoney);
    request.put("cid", cid);
    return request;
}

// The keys of the orders that end in a payment page or app.
Request pageOrder(const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber,
    const Value& discount, const Value& roleId, const Value& serverId, const Value& productName,
    const Value& productDesc, const Value& cpExtend, const Value& payType)
{
    // The user, game and app values are not parameters: they come from ShareVale at the moment of
    // the call, so they must be set before an order is made.
    ShareVale& share = ShareVale::sharedInstance();
    Request request = orderHead(payType, money, discount, realMoney, cid);
    request.put("c", share.userName());
    request.put("d", roleId);
    request.put("e", serverId);
    request.put("f", share.gameID());
    request.put("x", orderNumber);
    request.put("y", productDesc);
    request.put("j", share.appID());
    request.put("k", share.chanelid());
    request.put("tr", share.subUserName());
    request.put("h", advertisingIdentifier());
    request.put("l", productName);
    request.put("n", cpExtend);
    request.put("os", "ios");
    return request;
}

// The keys of the orders paid from a balance: the same letters as the page
// orders, other values.
Request balanceOrder(const Value& money, const Value& realMoney, const Value& cid, const Value& discount,
    const Value& roleId, const Value& serverId, const Value& productName, const Value& productDesc,
    const Value& cpExtend, const Value& payType)
{
    ShareVale& share = ShareVale::sharedInstance();
    Request request = orderHead(payType, money, discount, realMoney, cid);
    // The letters do not carry over from pageOrder(): "c" is the user name there and the
    // advertising identifier here, "f" the game there and the user name here. A line copied
    // between the two functions would build but send the wrong value.
    request.put("c", advertisingIdentifier());
    request.put("d", share.appID());
    request.put("e", share.chanelid());
    request.put("f", share.userName());
    request.put("x", roleId);
    request.put("y", cpExtend);
    request.put("j", share.gameID());
    request.put("k", productName);
    request.put("tr", share.subUserName());
    request.put("h", serverId);
    request.put("l", productDesc);
    request.put("os", "ios");
    return request;
}

// The keys of the coin purchases.
Request coinPurchase(const Value& money, const Value& payType)
{
    ShareVale& share = ShareVale::sharedInstance();
    // A purchase has no game order behind it, so the role, server, product and coupon keys are
    // absent. Its single amount goes under "b", where the orders put the real amount.
    Request request;
    request.put("z", payType);
    request.put("b", money);
    request.put("c", share.userName());
    request.put("os", "ios");
    request.put("h", advertisingIdentifier());
    request.put("j", share.gameID());
    request.put("k", share.chanelid());
    return request;
}

// Gives a message in each case, so callers can pass the result straight to a failure callback.
std::string messageOr(const JsonValue& reply, std::string_view key)
{
    return replyText(reply, key).value_or(platformServerErrorMessage);
}

// A refusal's message: "11" for an order a coupon settled, else the reply's
// message under `messageKey`.
std::string refusal(const JsonValue& reply, std::string_view codeKey, std::string_view messageKey)
{
    // The status wins over the text: a reply with 11 gives the coupon message even when it also
    // has a message of its own under `messageKey`.
    if (replyStatusIs(reply, codeKey, 11))
        return PLPayAPI::settledByCouponMessage;
    return messageOr(reply, messageKey);
}

// A page answer reaches `success` only with a web address.
void answerPage(
    const NotifyServer& server, const PLPayAPI::PageSuccess& success, const PLPayAPI::MessageFailure& failed)
{
    // An accepted status is not enough. A missing or non-web address counts as a failure, so
    // `success` can rely on server.url being set.
    if (!server.url || !isWebAddress(*server.url)) {
        if (failed)
            failed(platformServerErrorMessage);
        return;
    }
    if (success)
        success(server);
}

// The answers to a page order, an Alipay-app order or a coin purchase: a
// reply whose status `codeKey` is 1 is `accepted`, another is a refusal with
// the message `messageKey` (or "11" when `settles` and a coupon settled the
// order); no reply, one that is not a dictionary (or, `emptyFails`, an empty
// one) fail with "服务器错误".
struct StatusReply {
    std::string_view codeKey;
    std::string_view messageKey;
    bool settles;
    bool emptyFails;
};

PlatformSuccess statusAnswer(
    StatusReply rule, std::function<void(const JsonValue& reply)> accepted, PLPayAPI::MessageFailure failed)
{
    // The handler runs after this function has returned, so it copies the rule and the callbacks.
    // The rule's keys are views and are not copied with their text; they must point at literals,
    // as they do throughout.
    return [rule, accepted, failed](const JsonValue& reply) {
        if (!reply.IsObject() || (rule.emptyFails && reply.ObjectEmpty())) {
            if (failed)
                failed(platformServerErrorMessage);
            return;
        }
        if (replyStatusIs(reply, rule.codeKey, 1)) {
            // Called without a null check, unlike `failed`. The handlers passed in are lambdas
            // that test the caller's own `success` themselves.
            accepted(reply);
            return;
        }
        // Where `settles` is false, as for coin purchases, a status of 11 is a refusal like the
        // others and gives the reply's message.
        if (failed)
            failed(rule.settles ? refusal(reply, rule.codeKey, rule.messageKey) : messageOr(reply, rule.messageKey));
    };
}

PlatformFailure transportFailure(PLPayAPI::MessageFailure failed)
{
    // The error's details are dropped: the caller gets the same message as for a reply that cannot
    // be read.
    return [failed](const platform::URLError&) {
        if (failed)
            failed(platformServerErrorMessage);
    };
}

// Posts a page order or a coin purchase over the scrambled transport.
void postStatusOrder(std::string_view path, const Request& request, StatusReply rule,
    std::function<void(const JsonValue& reply)> accepted, PLPayAPI::MessageFailure failed)
{
    // Both handlers need `failed`, and C++ does not fix the order in which arguments are
    // evaluated, so it is copied into each and not moved into one.
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        path, request.parameters(), statusAnswer(rule, std::move(accepted), failed), transportFailure(failed));
}

// Posts a balance order; "z" 1 is `accepted`, else the message "c" with the code "z".
void postBalanceOrder(std::string_view path, const Request& request,
    std::function<void(const JsonValue& reply)> accepted, PLPayAPI::CodeFailure failed)
{
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        path, request.parameters(),
        [accepted, failed](const JsonValue& reply) {
            // The type is tested before the status, because a reply that is no object has no keys
            // to look up.
            if (reply.IsObject() && replyStatusIs(reply, "z", 1)) {
                accepted(reply);
                return;
            }
            if (!failed)
                return;
            // Tested again, since reaching this point can mean either a refusal or a reply without
            // keys. Only a refusal has a message and code to read.
            if (!reply.IsObject()) {
                failed(platformServerErrorMessage, platformServerErrorCode);
                return;
            }
            // A reply with "z" as "2" and "c" as "余额不足" ends in failed("余额不足", "2"). Each part
            // falls back on its own, so a reply without "z" keeps its message and gets the
            // platform's error code.
            failed(messageOr(reply, "c"), replyText(reply, "z").value_or(platformServerErrorCode));
        },
        [failed](const platform::URLError&) {
            if (failed)
                failed(platformServerErrorMessage, platformServerErrorCode);
        });
}

// The voucher and star-coin orders: the same keys and replies, their own path and type.
void postDiscountOrder(std::string_view path, const char* payType, const Value& money, const Value& realMoney,
    const Value& cid, const Value& roleId, const Value& serverId, const Value& productName, const Value& productDesc,
    const Value& cpExtend, PLPayAPI::DiscountSuccess success, PLPayAPI::CodeFailure failed)
{
    // The discount is passed as nullopt, so these orders carry no "xx" key, unlike the ptb order.
    postBalanceOrder(
        path,
        balanceOrder(
            money, realMoney, cid, std::nullopt, roleId, serverId, productName, productDesc, cpExtend, payType),
        [success](const JsonValue& reply) {
            if (success)
                success(DiscountPayWay::responseWithDic(reply));
        },
        std::move(failed));
}

// A page answer of an accepted order reaches `success` only with a web address.
std::function<void(const JsonValue& reply)> pageAnswer(PLPayAPI::PageSuccess success, PLPayAPI::MessageFailure failed)
{
    // For replies that NotifyServer decodes itself; the order with "code" and "data" fills its
    // NotifyServer by hand and calls answerPage() directly.
    return [success, failed](
               const JsonValue& reply) { answerPage(NotifyServer::responseWithDic(reply), success, failed); };
}

} // namespace

// The pay type comes from the caller, so this method can serve several ways to pay, while the
// other orders fix theirs.
void PLPayAPI::
    doH5PayWithMoneyRealMoneyCidOrderNumberDiscountPayTypeRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber, const Value& discount,
        const Value& payType, const Value& roleId, const Value& serverId, const Value& productName,
        const Value& productDesc, const Value& cpExtend, PageSuccess success, MessageFailure failed)
{
    // `failed` goes out twice: within pageAnswer() for an accepted reply without a web address,
    // and on its own for refusals and transport errors. One request ends in only one of them.
    postStatusOrder("H5pay/pay",
        pageOrder(money, realMoney, cid, orderNumber, discount, roleId, serverId, productName, productDesc, cpExtend,
            payType),
        { "z", "b", true, false }, pageAnswer(std::move(success), failed), failed);
}

void PLPayAPI::
    doWxPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber, const Value& discount,
        const Value& roleId, const Value& serverId, const Value& productName, const Value& productDesc,
        const Value& cpExtend, const std::string& url, PageSuccess success, MessageFailure failed)
{
    // This order's reply has "code", "msg" and the page address in "data".
    postStatusOrder(
        url,
        pageOrder(
            money, realMoney, cid, orderNumber, discount, roleId, serverId, productName, productDesc, cpExtend, "wx"),
        { "code", "msg", true, true },
        [success, failed](const JsonValue& reply) {
            // Only the code and address are filled in. Without "data" the address stays unset, and
            // answerPage() turns that into a failure.
            NotifyServer server;
            server.code = replyText(reply, "code").value_or("");
            server.url = replyText(reply, "data");
            answerPage(server, success, failed);
        },
        failed);
}

void PLPayAPI::
    doAlipayAppPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber, const Value& discount,
        const Value& roleId, const Value& serverId, const Value& productName, const Value& productDesc,
        const Value& cpExtend, const std::string& url, AlipaySuccess success, MessageFailure failed)
{
    const Request request = pageOrder(
        money, realMoney, cid, orderNumber, discount, roleId, serverId, productName, productDesc, cpExtend, "zfb");
    // Does not go through postStatusOrder(), which is tied to NetWorkManager. Replies are still
    // judged by statusAnswer(), so refusals and coupon settlements read the same as for page
    // orders.
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(url, request.parameters(),
        statusAnswer(
            { "z", "b", true, false },
            [success](const JsonValue& reply) {
                if (success)
                    success(AlipayInfo::responseWithDic(reply));
            },
            failed),
        transportFailure(failed));
}

// The unnamed parameter is the order number: balanceOrder() has no key for it, so what the caller
// passes is ignored.
void PLPayAPI::
    doPtbPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value&, const Value& discount,
        const Value& roleId, const Value& serverId, const Value& productName, const Value& productDesc,
        const Value& cpExtend, PtbSuccess success, CodeFailure failed)
{
    postBalanceOrder(
        "Ttbpaynew/ttbnew",
        balanceOrder(money, realMoney, cid, discount, roleId, serverId, productName, productDesc, cpExtend, "ptb"),
        [success](const JsonValue& reply) {
            if (success)
                success(PtbPay::responseWithDic(reply));
        },
        std::move(failed));
}

void PLPayAPI::doDjqPayWithMoneyRealMoneyCidRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
    const Value& money, const Value& realMoney, const Value& cid, const Value& roleId, const Value& serverId,
    const Value& productName, const Value& productDesc, const Value& cpExtend, DiscountSuccess success,
    CodeFailure failed)
{
    // Nearly all parameters share the type Value, so two swapped arguments would still build. Keep
    // them in the order of postDiscountOrder().
    postDiscountOrder("Ttbpaynew/djqpay", "djq", money, realMoney, cid, roleId, serverId, productName, productDesc,
        cpExtend, std::move(success), std::move(failed));
}

void PLPayAPI::doStarsPayWithMoneyRealMoneyCidRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
    const Value& money, const Value& realMoney, const Value& cid, const Value& roleId, const Value& serverId,
    const Value& productName, const Value& productDesc, const Value& cpExtend, DiscountSuccess success,
    CodeFailure failed)
{
    // Differs from the voucher order above only in path and type, so a change to the keys or to
    // the reading of replies belongs in the shared helper.
    postDiscountOrder("Ttbpaynew/starcoinpay", "xb", money, realMoney, cid, roleId, serverId, productName, productDesc,
        cpExtend, std::move(success), std::move(failed));
}

void PLPayAPI::doBuyPtbByAlipayWithMoneySuccessFailed(const Value& money, AlipaySuccess success, MessageFailure failed)
{
    // With both flags false an empty reply takes the ordinary refusal path: it has no status 1 and
    // no "b", so messageOr() supplies the server error message.
    postStatusOrder(
        "Alipay/alipay", coinPurchase(money, "zfb"), { "z", "b", false, false },
        [success](const JsonValue& reply) {
            if (success)
                success(AlipayInfo::responseWithDic(reply));
        },
        std::move(failed));
}

void PLPayAPI::doBuyPtbByWxWithMoneySuccessFailed(const Value& money, PageSuccess success, MessageFailure failed)
{
    // The reply must bring a web address here too: a purchase accepted without one ends in
    // `failed`.
    postStatusOrder("Wxh5ptb/wxpay", coinPurchase(money, "wx"), { "z", "b", false, false },
        pageAnswer(std::move(success), failed), failed);
}

} // namespace vorel

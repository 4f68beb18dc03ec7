#include "plsdk/pay/PLPayAPI.h"

#include "plsdk/core/NSMutableDictionaryHTTP.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "plsdk/pay/PayWebAddress.h"

namespace vorel {

namespace {

using Value = PLPayAPI::Value;

// A request under construction: a value given as nullopt adds no key.
class Request {
public:
    void put(std::string_view key, const std::optional<std::string>& value)
    {
        setObjectForOPField(
            m_parameters, value ? std::optional<std::string_view>(*value) : std::optional<std::string_view>(), key);
    }
    const JsonDocument& parameters() const { return m_parameters; }

private:
    JsonDocument m_parameters { rapidjson::kObjectType };
};

std::string advertisingIdentifier()
{
    return PLSdkContext::current().advertisingIdentifierManager().advertisingIdentifier();
}

// The keys of the orders that end in a payment page or app.
Request pageOrder(const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber,
    const Value& discount, const Value& roleId, const Value& serverId, const Value& productName,
    const Value& productDesc, const Value& cpExtend, const Value& payType)
{
    ShareVale& share = ShareVale::sharedInstance();
    Request request;
    request.put("z", payType);
    request.put("p", money);
    request.put("xx", discount);
    request.put("b", realMoney);
    request.put("cid", cid);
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
    Request request;
    request.put("z", payType);
    request.put("p", money);
    request.put("xx", discount);
    request.put("b", realMoney);
    request.put("cid", cid);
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

std::string messageOr(const JsonValue& reply, std::string_view key)
{
    return replyText(reply, key).value_or(platformServerErrorMessage);
}

// A refusal's message: "11" for an order a coupon settled, else the reply's
// message under `messageKey`.
std::string refusal(const JsonValue& reply, std::string_view codeKey, std::string_view messageKey)
{
    if (replyStatusIs(reply, codeKey, 11))
        return PLPayAPI::settledByCouponMessage;
    return messageOr(reply, messageKey);
}

// A page answer reaches `success` only with a web address.
void answerPage(
    const NotifyServer& server, const PLPayAPI::PageSuccess& success, const PLPayAPI::MessageFailure& failed)
{
    if (!server.url || !isPayWebAddress(*server.url)) {
        if (failed)
            failed(platformServerErrorMessage);
        return;
    }
    if (success)
        success(server);
}

// Posts a page order or a coin purchase whose reply has the status "z":
// 1 is `accepted`, anything else a refusal with the message "b" (or "11"
// when `settles` and a coupon settled the order).
void postStatusOrder(std::string_view path, const Request& request, bool settles,
    std::function<void(const JsonValue& reply)> accepted, PLPayAPI::MessageFailure failed)
{
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        path, request.parameters(),
        [settles, accepted, failed](const JsonValue& reply) {
            if (!reply.IsObject()) {
                if (failed)
                    failed(platformServerErrorMessage);
                return;
            }
            if (replyStatusIs(reply, "z", 1)) {
                accepted(reply);
                return;
            }
            if (failed)
                failed(settles ? refusal(reply, "z", "b") : messageOr(reply, "b"));
        },
        [failed](const platform::URLError&) {
            if (failed)
                failed(platformServerErrorMessage);
        });
}

// Posts a balance order; "z" 1 is `accepted`, else the message "c" with the code "z".
void postBalanceOrder(std::string_view path, const Request& request,
    std::function<void(const JsonValue& reply)> accepted, PLPayAPI::CodeFailure failed)
{
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        path, request.parameters(),
        [accepted, failed](const JsonValue& reply) {
            if (reply.IsObject() && replyStatusIs(reply, "z", 1)) {
                accepted(reply);
                return;
            }
            if (!failed)
                return;
            if (!reply.IsObject()) {
                failed(platformServerErrorMessage, platformServerErrorCode);
                return;
            }
            failed(messageOr(reply, "c"), replyText(reply, "z").value_or(platformServerErrorCode));
        },
        [failed](const platform::URLError&) {
            if (failed)
                failed(platformServerErrorMessage, platformServerErrorCode);
        });
}

} // namespace

void PLPayAPI::
    doH5PayWithMoneyRealMoneyCidOrderNumberDiscountPayTypeRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber, const Value& discount,
        const Value& payType, const Value& roleId, const Value& serverId, const Value& productName,
        const Value& productDesc, const Value& cpExtend, PageSuccess success, MessageFailure failed)
{
    postStatusOrder(
        "H5pay/pay",
        pageOrder(money, realMoney, cid, orderNumber, discount, roleId, serverId, productName, productDesc, cpExtend,
            payType),
        true,
        [success, failed](
            const JsonValue& reply) { answerPage(NotifyServer::responseWithDic(reply), success, failed); },
        failed);
}

void PLPayAPI::
    doWxPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber, const Value& discount,
        const Value& roleId, const Value& serverId, const Value& productName, const Value& productDesc,
        const Value& cpExtend, const std::string& url, PageSuccess success, MessageFailure failed)
{
    const Request request = pageOrder(
        money, realMoney, cid, orderNumber, discount, roleId, serverId, productName, productDesc, cpExtend, "wx");
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        url, request.parameters(),
        [success, failed](const JsonValue& reply) {
            if (!reply.IsObject() || reply.ObjectEmpty()) {
                if (failed)
                    failed(platformServerErrorMessage);
                return;
            }
            if (!replyStatusIs(reply, "code", 1)) {
                if (failed)
                    failed(refusal(reply, "code", "msg"));
                return;
            }
            NotifyServer server;
            server.code = replyText(reply, "code").value_or("");
            server.url = replyText(reply, "data");
            answerPage(server, success, failed);
        },
        [failed](const platform::URLError&) {
            if (failed)
                failed(platformServerErrorMessage);
        });
}

void PLPayAPI::
    doAlipayAppPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber, const Value& discount,
        const Value& roleId, const Value& serverId, const Value& productName, const Value& productDesc,
        const Value& cpExtend, const std::string& url, AlipaySuccess success, MessageFailure failed)
{
    const Request request = pageOrder(
        money, realMoney, cid, orderNumber, discount, roleId, serverId, productName, productDesc, cpExtend, "zfb");
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        url, request.parameters(),
        [success, failed](const JsonValue& reply) {
            if (!reply.IsObject()) {
                if (failed)
                    failed(platformServerErrorMessage);
                return;
            }
            if (!replyStatusIs(reply, "z", 1)) {
                if (failed)
                    failed(refusal(reply, "z", "b"));
                return;
            }
            if (success)
                success(AlipayInfo::responseWithDic(reply));
        },
        [failed](const platform::URLError&) {
            if (failed)
                failed(platformServerErrorMessage);
        });
}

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
    postBalanceOrder(
        "Ttbpaynew/djqpay",
        balanceOrder(money, realMoney, cid, std::nullopt, roleId, serverId, productName, productDesc, cpExtend, "djq"),
        [success](const JsonValue& reply) {
            if (success)
                success(DiscountPayWay::responseWithDic(reply));
        },
        std::move(failed));
}

void PLPayAPI::doStarsPayWithMoneyRealMoneyCidRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
    const Value& money, const Value& realMoney, const Value& cid, const Value& roleId, const Value& serverId,
    const Value& productName, const Value& productDesc, const Value& cpExtend, DiscountSuccess success,
    CodeFailure failed)
{
    postBalanceOrder(
        "Ttbpaynew/starcoinpay",
        balanceOrder(money, realMoney, cid, std::nullopt, roleId, serverId, productName, productDesc, cpExtend, "xb"),
        [success](const JsonValue& reply) {
            if (success)
                success(DiscountPayWay::responseWithDic(reply));
        },
        std::move(failed));
}

void PLPayAPI::doBuyPtbByAlipayWithMoneySuccessFailed(const Value& money, AlipaySuccess success, MessageFailure failed)
{
    postStatusOrder(
        "Alipay/alipay", coinPurchase(money, "zfb"), false,
        [success](const JsonValue& reply) {
            if (success)
                success(AlipayInfo::responseWithDic(reply));
        },
        std::move(failed));
}

void PLPayAPI::doBuyPtbByWxWithMoneySuccessFailed(const Value& money, PageSuccess success, MessageFailure failed)
{
    postStatusOrder(
        "Wxh5ptb/wxpay", coinPurchase(money, "wx"), false,
        [success, failed](
            const JsonValue& reply) { answerPage(NotifyServer::responseWithDic(reply), success, failed); },
        failed);
}

} // namespace vorel

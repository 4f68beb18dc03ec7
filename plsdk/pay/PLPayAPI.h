// PLPayAPI: the pay orders of the platform API. Each operation fills a
// request with the API's one-letter keys, posts it and answers through
// exactly one of its two callbacks, on the SDK's main queue:
// - page orders ("H5pay/pay", the WeChat page orders, the Alipay-app
//   orders) and the coin purchases answer a page address or an Alipay
//   order, or a message ("11" for an order a coupon settled in full);
// - balance orders ("Ttbpaynew/…") answer the order, or a message with the
//   reply's code.
// A value given as nullopt is left out of the request (no key). A failed
// transfer, a reply that does not decode or is not a dictionary, and a
// refusal without a message give "服务器错误" (with "501" for balance
// orders); a page order whose address is not http or https fails the same
// way, so that no other kind of address reaches a web page.
// The operations keep no state. REQUIRES: the SDK's run-loop thread, with
// the SDK started.
#pragma once

#include "plsdk/pay/PLPayResponses.h"

#include <functional>
#include <optional>
#include <string>

namespace vorel {

struct PLPayAPI {
    using Value = std::optional<std::string>;
    using PageSuccess = std::function<void(const NotifyServer&)>;
    using AlipaySuccess = std::function<void(const AlipayInfo&)>;
    using PtbSuccess = std::function<void(const PtbPay&)>;
    using DiscountSuccess = std::function<void(const DiscountPayWay&)>;
    using MessageFailure = std::function<void(const std::string& message)>;
    using CodeFailure = std::function<void(const std::string& message, const std::string& code)>;

    // The message of an order a coupon settled in full.
    static constexpr const char* settledByCouponMessage = "11";

    // "H5pay/pay": a web payment page; `payType` is "wx" or "zfb".
    static void
    doH5PayWithMoneyRealMoneyCidOrderNumberDiscountPayTypeRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber, const Value& discount,
        const Value& payType, const Value& roleId, const Value& serverId, const Value& productName,
        const Value& productDesc, const Value& cpExtend, PageSuccess success, MessageFailure failed);
    // A WeChat payment page from `url` ("wxh5/h5pay" or "Wxh5other/h5pay").
    static void
    doWxPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber, const Value& discount,
        const Value& roleId, const Value& serverId, const Value& productName, const Value& productDesc,
        const Value& cpExtend, const std::string& url, PageSuccess success, MessageFailure failed);
    // An Alipay-app order from `url` ("Alipayapp/apppayios" or
    // "Alipayappother/apppayios"), as a form post.
    static void
    doAlipayAppPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber, const Value& discount,
        const Value& roleId, const Value& serverId, const Value& productName, const Value& productDesc,
        const Value& cpExtend, const std::string& url, AlipaySuccess success, MessageFailure failed);

    // "Ttbpaynew/ttbnew": paid in platform coins (`money` and `realMoney` in
    // coins). The order number is not sent.
    static void
    doPtbPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& orderNumber, const Value& discount,
        const Value& roleId, const Value& serverId, const Value& productName, const Value& productDesc,
        const Value& cpExtend, PtbSuccess success, CodeFailure failed);
    // "Ttbpaynew/djqpay": paid in vouchers.
    static void doDjqPayWithMoneyRealMoneyCidRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& roleId, const Value& serverId,
        const Value& productName, const Value& productDesc, const Value& cpExtend, DiscountSuccess success,
        CodeFailure failed);
    // "Ttbpaynew/starcoinpay": paid in star coins.
    static void doStarsPayWithMoneyRealMoneyCidRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
        const Value& money, const Value& realMoney, const Value& cid, const Value& roleId, const Value& serverId,
        const Value& productName, const Value& productDesc, const Value& cpExtend, DiscountSuccess success,
        CodeFailure failed);

    // Coin purchases of the platform-coin shop: "Alipay/alipay" and "Wxh5ptb/wxpay".
    static void doBuyPtbByAlipayWithMoneySuccessFailed(
        const Value& money, AlipaySuccess success, MessageFailure failed);
    static void doBuyPtbByWxWithMoneySuccessFailed(const Value& money, PageSuccess success, MessageFailure failed);
};

} // namespace vorel

/*
 * Copies short-keyed payment replies into typed models without judging success; a missing code or
 * message of an order becomes "", while the optional fields stay nullopt.
 */
#include "plsdk/pay/PLPayResponses.h"

#include "plsdk/core/PLReplyFields.h"

namespace vorel {

AlipayInfo AlipayInfo::responseWithDic(const JsonValue& reply)
{
    AlipayInfo info;
    info.signStr = replyText(reply, "c");
    return info;
}

// Here "b" holds the message; in the two order models below "b" is the order and "c" the message.
NotifyServer NotifyServer::responseWithDic(const JsonValue& reply)
{
    NotifyServer server;
    server.code = replyText(reply, "z").value_or("");
    server.messge = replyText(reply, "b");
    server.url = replyText(reply, "c");
    return server;
}

PtbPay PtbPay::responseWithDic(const JsonValue& reply)
{
    PtbPay pay;
    pay.code = replyText(reply, "z").value_or("");
    pay.mesage = replyText(reply, "c").value_or("");
    pay.orderID = replyText(reply, "b");
    return pay;
}

DiscountPayWay DiscountPayWay::responseWithDic(const JsonValue& reply)
{
    DiscountPayWay pay;
    pay.code = replyText(reply, "z").value_or("");
    pay.mesage = replyText(reply, "c").value_or("");
    pay.orderID = replyText(reply, "b");
    return pay;
}

} // namespace vorel

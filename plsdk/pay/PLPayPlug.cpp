#include "plsdk/pay/PLPayPlug.h"

#include "platform/alipay/AlipayClient.h"
#include "plsdk/core/LogDescription.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/ShareVale.h"
#include "rt2/base/Log.h"

namespace vorel {

PLPayPlug& PLPayPlug::sharedInstance()
{
    static PLPayPlug* plug = new PLPayPlug();
    return *plug;
}

std::string PLPayPlug::returnScheme(const std::string& gameID)
{
    return "PlintoAliPayScheme" + gameID;
}

void PLPayPlug::doPay(Block block)
{
    m_block = std::move(block);
    if (m_payWay != alipayApp)
        return;
    AlipayClient::defaultService().payOrderFromSchemeCallback(m_alipayInfo.signStr.value_or(""),
        returnScheme(ShareVale::sharedInstance().gameID().value_or("")), [](const JsonValue& resultDic) {
            // Paid without the app: the library's own answer is not the
            // result (that comes through the return scheme), so it is only logged.
            log(LogLevel::Info, "回调 = %s", descriptionWithLocale(resultDic).c_str());
        });
}

void PLPayPlug::setAlipayResultDic(const JsonValue& resultDic)
{
    m_alipayResultDic.CopyFrom(resultDic, m_alipayResultDic.GetAllocator());
    if (!m_block)
        return;
    // Once per hand-over: a replayed URL must not report a payment twice.
    const Block block = std::move(m_block);
    m_block = nullptr;
    const std::string status = replyText(resultDic, "resultStatus").value_or("");
    if (status == "9000") {
        block(m_payWay, successMessage, std::nullopt);
        return;
    }
    PLPayError error;
    error.domain = status == "6001" ? cancelDomain : failureDomain;
    error.code = replyStatus(resultDic, "resultStatus").value_or(0);
    error.errorInfo = replyText(resultDic, "memo");
    block(m_payWay, status == "6001" ? cancelMessage : failureMessage, error);
}

} // namespace vorel

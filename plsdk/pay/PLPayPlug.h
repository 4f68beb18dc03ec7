// PLPayPlug: hands an Alipay order to the Alipay app (AlipayClient) and turns
// the result that comes back ("resultStatus", "memo") into a message for the
// pay screen that handed it over: "9000" is "充值成功", "6001" "取消充值",
// anything else "充值失败" (both with an error). The result is the app's
// word only: a pay screen that needs certainty asks the server.
// Each doPay() hears one result at most: the callback is dropped once it
// ran, so a result URL replayed or arriving late only updates
// alipayResultDic() and reaches no screen twice.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "plsdk/pay/PLPayError.h"
#include "plsdk/pay/PLPayResponses.h"
#include "rt2/base/Json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vorel {

class PLPayPlug {
public:
    // The road of the hand-over; the Alipay app is the only one.
    static constexpr uint64_t alipayApp = 0;
    static constexpr const char* successMessage = "充值成功";
    static constexpr const char* cancelMessage = "取消充值";
    static constexpr const char* failureMessage = "充值失败";
    static constexpr const char* cancelDomain = "支付失败,用户取消支付";
    static constexpr const char* failureDomain = "支付失败";

    using Block
        = std::function<void(uint64_t payWay, const std::string& message, const std::optional<PLPayError>& error)>;

    // The process's one hand-over.
    static PLPayPlug& sharedInstance();

    PLPayPlug() = default;
    PLPayPlug(const PLPayPlug&) = delete;
    PLPayPlug& operator=(const PLPayPlug&) = delete;

    uint64_t payWay() const { return m_payWay; }
    void setPayWay(uint64_t payWay) { m_payWay = payWay; }
    const AlipayInfo& alipayInfo() const { return m_alipayInfo; }
    void setAlipayInfo(AlipayInfo info) { m_alipayInfo = std::move(info); }
    // The last result handed back (null before the first).
    const JsonValue& alipayResultDic() const { return m_alipayResultDic; }

    // Keeps `block` for the result (replacing any earlier one) and, on the
    // Alipay road, hands alipayInfo()'s order to the app with the return
    // scheme "PlintoAliPayScheme<game id>".
    void doPay(Block block);
    // The result the app handed back: kept, and told to the waiting callback, if any.
    void setAlipayResultDic(const JsonValue& resultDic);

    // The return scheme for `gameID`.
    static std::string returnScheme(const std::string& gameID);

private:
    uint64_t m_payWay { alipayApp };
    AlipayInfo m_alipayInfo;
    JsonDocument m_alipayResultDic;
    Block m_block;
};

} // namespace vorel

// The handlers run on the main queue after the script call that sent the
// message has returned; the runtime may keep a handler after the bridge is
// gone, so each one holds the bridge only weakly.
#include "host/HostMessageBridge.h"

#include "host/GameMessageFields.h"
#include "host/HostNotifications.h"
#include "host/HostObjectAnswers.h"
#include "platform/channel/ChannelAggregator.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIPasteboard.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/iOS/VorelNativeIOS.h"

namespace vorel {

namespace {

constexpr int32_t productListChannelType = 9999;

void logParseError(std::string_view value)
{
    std::string error;
    (void)parseJson(value, JsonNumbers::AsText, &error);
    log(LogLevel::Warning, "json解析失败：%s", error.c_str());
}

void postTips(NotificationCenter& center, const char* tips)
{
    JsonDocument info(rapidjson::kObjectType);
    info.AddMember("tips", JsonValue(tips, info.GetAllocator()), info.GetAllocator());
    center.post(HostNotification::alertTips, nullptr, &info);
}

} // namespace

HostMessageBridge::HostMessageBridge(VorelNativeIOS& native, ChannelAggregator& aggregator, NotificationCenter& center,
    UIPasteboard& pasteboard, std::function<void()> hideLoadingView)
    : m_native(native)
    , m_aggregator(aggregator)
    , m_center(center)
    , m_pasteboard(pasteboard)
    , m_hideLoadingView(std::move(hideLoadingView))
{
    VOREL_ASSERT_MAIN_THREAD();
}

std::function<void(const std::string&)> HostMessageBridge::handler(
    void (HostMessageBridge::*member)(const std::string&))
{
    std::weak_ptr<HostMessageBridge*> self = m_self;
    return [self, member](const std::string& value) {
        if (auto bridge = self.lock())
            ((*bridge)->*member)(value);
    };
}

void HostMessageBridge::recordState(const std::string& value)
{
    std::optional<JsonDocument> report = parseJson(value);
    if (!report || !report->IsObject())
        return;
    auto state = report->FindMember("state");
    if (state == report->MemberEnd() || !state->value.IsString())
        return;
    m_runtimeState.assign(state->value.GetString(), state->value.GetStringLength());
    // The game's first frame is on the screen: the loading picture goes, also
    // for a game that never asks for a login.
    if (m_runtimeState == "running" && m_hideLoadingView)
        m_hideLoadingView();
}

void HostMessageBridge::setExternalInterfaces()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_native.setExternalInterfaceCallback("sendToNative", handler(&HostMessageBridge::sendToNative));
    std::weak_ptr<HostMessageBridge*> self = m_self;
    m_native.setExternalInterfaceCallback("@onState", [self](const std::string& value) {
        log(LogLevel::Info, "Get @onState: %s", value.c_str());
        if (auto bridge = self.lock())
            (*bridge)->recordState(value);
    });
    m_native.setExternalInterfaceCallback(
        "@onError", [](const std::string& value) { log(LogLevel::Info, "Get @onError: %s", value.c_str()); });
    m_native.setExternalInterfaceCallback(
        "@onJSError", [](const std::string& value) { log(LogLevel::Info, "Get @onJSError: %s", value.c_str()); });
    m_native.setExternalInterfaceCallback("@onCopy", [self](const std::string& value) {
        log(LogLevel::Info, "@onCopy: %s", value.c_str());
        if (auto bridge = self.lock())
            (*bridge)->m_pasteboard.setString(value);
    });
    m_native.setExternalInterfaceCallback("initializationSDK", handler(&HostMessageBridge::initializationSDK));
    m_native.setExternalInterfaceCallback("onClickLogin", handler(&HostMessageBridge::onClickLogin));
    m_native.setExternalInterfaceCallback("onClickPay", handler(&HostMessageBridge::onClickPay));
    m_native.setExternalInterfaceCallback("reportInfo", handler(&HostMessageBridge::reportInfo));
    m_native.setExternalInterfaceCallback("RTObjCreate", handler(&HostMessageBridge::hostObjectCreated));
    // Messages to and the end of host objects need nothing of this host; the
    // handlers keep them from being logged as unknown.
    m_native.setExternalInterfaceCallback("RTObjMsg", [](const std::string&) {});
    m_native.setExternalInterfaceCallback("RTObjDestroy", [](const std::string&) {});
}

void HostMessageBridge::hostObjectCreated(const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (std::optional<std::string> answer = unservedHostObjectAnswer(value))
        m_native.callExternalInterfaceValue("RTObjMsg", *answer);
}

void HostMessageBridge::sendToNative(const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string text = "Native get message: " + value;
    log(LogLevel::Info, "%s", text.c_str());
    m_native.callExternalInterfaceValue("sendToJS", text);
}

void HostMessageBridge::initializationSDK(const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "Get initializationSDK: %s", value.c_str());
    m_native.callExternalInterfaceValue("onInitializeComplete", R"({"code":"0","gameVersion":"500.1"})");
}

void HostMessageBridge::onClickLogin(const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "Get onClickLogin: %s", value.c_str());
    JsonDocument info(rapidjson::kObjectType);
    info.AddMember("type", "code1", info.GetAllocator());
    m_center.post(HostNotification::onClickLogin, nullptr, &info);
    if (m_hideLoadingView)
        m_hideLoadingView();
}

void HostMessageBridge::payParameterError()
{
    log(LogLevel::Error, "支付: %s", "参数错误");
    postTips(m_center, "支付参数错误！");
}

// Before: "amount" was read as an integer and handed over as a floating-point
// number, so 6.5 yuan was charged as 6. Now the amount goes to the library as
// the exact decimal text the game sent, and an amount that is not a plain
// non-negative decimal refuses the order with a logged error and the pay
// parameter alert. Pinned by HostBridge.PayKeepsTheExactAmount and
// HostBridge.PayRefusesAnAmountThatIsNotADecimal.
void HostMessageBridge::onClickPay(const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "支付信息: %s", value.c_str());
    auto message = parseGameMessage(value);
    if (!message) {
        logParseError(value);
        return;
    }
    if (!message->IsObject()) {
        payParameterError();
        return;
    }
    const AggregatorRoleInfo role = gameRoleInfo(*message, false);
    AggregatorPayOrderInfo order;
    order.goodsId = gameText(*message, "productId");
    order.productName = gameText(*message, "productName");
    order.cpOrderId = gameText(*message, "orderID");
    order.count = gameInteger(*message, "moneyCount");
    auto amount = gameDecimal(*message, "amount");
    if (!amount) {
        log(LogLevel::Error, "支付: the amount \"%s\" is not an exact decimal; order %s refused",
            gameText(*message, "amount").c_str(), order.cpOrderId.c_str());
        payParameterError();
        return;
    }
    order.amount = *amount;
    order.extension = gameText(*message, "extension");
    if (m_aggregator.channelType() == productListChannelType)
        order.goodsId = "productlist.name";
    const int32_t status = m_aggregator.payOrderInfoRoleInfo(order, role);
    if (status != 0)
        log(LogLevel::Warning, "%d", status);
}

void HostMessageBridge::reportInfo(const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "上报信息: %s", value.c_str());
    auto message = parseGameMessage(value);
    if (!message) {
        logParseError(value);
        return;
    }
    if (!message->IsObject()) {
        log(LogLevel::Warning, "上报: %s", "参数错误");
        return;
    }
    const int64_t dataType = gameInteger(*message, "dataType");
    if (dataType != 4 && dataType != 12 && dataType != 1000)
        return;
    m_aggregator.updateRoleInfoIsCreate(gameRoleInfo(*message, true), dataType == 12);
}

} // namespace vorel

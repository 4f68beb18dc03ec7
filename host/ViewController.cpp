// Login results pass through here on their way to the game. The token they
// carry is a credential: it goes into the login JSON for the game and nowhere
// else, never into the log.
#include "host/ViewController.h"

#include "host/HostNotifications.h"
#include "platform/channel/AggregatorNotifications.h"
#include "platform/channel/ChannelAggregator.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIAlertPresenter.h"
#include "platform/uikit/UIApplication.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

namespace {

constexpr const char* tokenKey = "user_token";

int32_t errorOf(const JsonValue& userInfo)
{
    if (!userInfo.IsObject())
        return -1;
    auto member = userInfo.FindMember("error");
    return member != userInfo.MemberEnd() && member->value.IsInt() ? member->value.GetInt() : -1;
}

std::string textOf(const JsonValue& userInfo, const char* key)
{
    if (!userInfo.IsObject())
        return {};
    auto member = userInfo.FindMember(key);
    if (member == userInfo.MemberEnd())
        return {};
    return member->value.IsString() ? member->value.GetString() : toJsonText(member->value);
}

// The notification's user info as JSON text with the token left out.
std::string describeWithoutToken(const JsonValue& userInfo)
{
    if (!userInfo.IsObject())
        return toJsonText(userInfo);
    JsonDocument copy(rapidjson::kObjectType);
    for (const auto& member : userInfo.GetObject()) {
        if (member.name != tokenKey)
            copy.AddMember(JsonValue(member.name, copy.GetAllocator()), JsonValue(member.value, copy.GetAllocator()),
                copy.GetAllocator());
    }
    return toJsonText(copy);
}

// The login JSON for the game, members in the order the game reads them; with
// `withToken` false the token member is left out (the form that is logged).
std::string loginJson(
    int32_t channelType, const std::string& uid, const std::string& nickname, const std::string& token, bool withToken)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    auto pair = [&writer](const char* key, const std::string& value) {
        writer.Key(key);
        writer.String(value.c_str(), rapidjson::SizeType(value.size()));
    };
    writer.StartObject();
    pair("uid", uid);
    pair("channelType", std::to_string(channelType));
    pair("userName", nickname);
    pair("type", "3");
    if (withToken)
        pair("token", token);
    pair("nativeType", "IOS");
    pair("pfId", "10012");
    writer.EndObject();
    return { buffer.GetString(), buffer.GetSize() };
}

} // namespace

ViewController::ViewController(NotificationCenter& center, ChannelAggregator& aggregator, UIAlertPresenter& alerts)
    : m_center(center)
    , m_aggregator(aggregator)
    , m_alerts(alerts)
{
    VOREL_ASSERT_MAIN_THREAD();
}

ViewController::~ViewController()
{
    UIApplication::sharedApplication().setIdleTimerDisabled(false);
    m_center.removeObserver(this);
}

void ViewController::initWithEAGLView(UIView* view)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The runtime's view; it outlives the controller.
    setView(view);
    // A game is watched more than touched: keep the screen on while it runs.
    UIApplication::sharedApplication().setIdleTimerDisabled(true);
    m_center.addObserver(
        this, HostNotification::onClickLogin, nullptr, [this](const Notification&) { loginFunction(); });
    m_center.addObserver(this, AggregatorNotification::login, nullptr,
        [this](const Notification& notification) { aggregatorLoginResult(notification.userInfo); });
    m_center.addObserver(this, AggregatorNotification::logout, nullptr,
        [this](const Notification& notification) { aggregatorLogoutResult(notification.userInfo); });
    m_center.addObserver(this, AggregatorNotification::recharge, nullptr,
        [this](const Notification& notification) { aggregatorRechargeResult(notification.userInfo); });
    m_center.addObserver(
        this, AggregatorNotification::pauseOver, nullptr, [this](const Notification&) { aggregatorPauseOver(); });
    m_center.addObserver(this, HostNotification::alertTips, nullptr,
        [this](const Notification& notification) { alerTips(notification.userInfo); });
}

void ViewController::loginFunction()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_aggregator.login();
}

void ViewController::rbAlertContent(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto alert = std::make_shared<UIAlertController>("提示", text);
    alert->addAction({ "确定", UIAlertAction::Style::Default, nullptr });
    m_alerts.presentAlert(std::move(alert), true);
}

// Before: a failed login alerted and started the next login at once, so a
// channel that kept failing (or a player who closed the login) got a new login
// window, and a new alert, without end. Now the failure is alerted and the
// next login starts when the game asks again ("onClickLogin"), as a person
// would. Pinned by HostBridge.FailedLoginWaitsForTheGamesNextRequest.
void ViewController::aggregatorLoginResult(const JsonValue& userInfo)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "登录成功通知%s", describeWithoutToken(userInfo).c_str());
    const int32_t error = errorOf(userInfo);
    if (error != 0) {
        rbAlertContent("游戏登录失败---" + std::to_string(error));
        return;
    }
    const int32_t channelType = m_aggregator.channelType();
    const std::string uid = m_aggregator.userId();
    const std::string nickname = m_aggregator.userNickname();
    const std::string token = textOf(userInfo, tokenKey);
    log(LogLevel::Info, "玩家数据==%s", loginJson(channelType, uid, nickname, token, false).c_str());
    JsonDocument info(rapidjson::kObjectType);
    const std::string json = loginJson(channelType, uid, nickname, token, true);
    info.AddMember(
        "strInfo", JsonValue(json.c_str(), rapidjson::SizeType(json.size()), info.GetAllocator()), info.GetAllocator());
    m_center.post(HostNotification::loginSuccess, nullptr, &info);
}

void ViewController::aggregatorLogoutResult(const JsonValue& userInfo)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "aggregatorLogoutResult");
    const int32_t error = errorOf(userInfo);
    if (error != 0) {
        log(LogLevel::Warning, "注销失败");
        rbAlertContent("注销失败---" + std::to_string(error));
        return;
    }
    log(LogLevel::Info, "注销成功");
    JsonDocument info(rapidjson::kObjectType);
    info.AddMember("strInfo", "", info.GetAllocator());
    m_center.post(HostNotification::logoutSuccess, nullptr, &info);
}

void ViewController::aggregatorRechargeResult(const JsonValue& userInfo)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "充值结果%s", toJsonText(userInfo).c_str());
    const int32_t error = errorOf(userInfo);
    const std::string orderId = textOf(userInfo, "orderId");
    const std::string cpOrderId = textOf(userInfo, "cpOrderId");
    if (error == AggregatorError::payFailed || error == AggregatorError::payCancelled)
        log(LogLevel::Warning, "充值失败数据%s,%s", orderId.c_str(), cpOrderId.c_str());
    else if (error == 0)
        log(LogLevel::Info, "充值成功数据：%s,%s", orderId.c_str(), cpOrderId.c_str());
}

void ViewController::aggregatorPauseOver()
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "aggregatorPauseOver: the channel's pause screen closed");
}

void ViewController::alerTips(const JsonValue& userInfo)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string tips = textOf(userInfo, "tips");
    log(LogLevel::Info, "Get reportInfo: %s", tips.c_str());
    rbAlertContent(tips);
}

} // namespace vorel

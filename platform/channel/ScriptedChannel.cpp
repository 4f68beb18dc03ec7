// Every answer goes through the queue, never straight back from the request:
// a caller that asks again from inside its result handler (a login retried on
// failure) must not recurse, as it would not with a real SDK.
#include "platform/channel/ScriptedChannel.h"

#include "platform/channel/ChannelNotifications.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

// Answers init, login, logout and purchase requests by building the user info at once and leaving
// the notification to postLater. The outcome is fixed when the request is made, so setOutcomes
// does not alter an answer already queued. The user and session fields change only on the queue,
// just before the matching post, so a handler that reads userId() finds them updated. Role reports
// and URLs are recorded and post nothing.
JsonDocument userInfoWith(int32_t error, const char* message)
{
    JsonDocument info(rapidjson::kObjectType);
    auto& allocator = info.GetAllocator();
    info.AddMember("error", error, allocator);
    // The message is copied into the document's allocator, since the pointer may not outlive the
    // call; the literal keys can be referenced as they are.
    info.AddMember("msg", JsonValue(message, allocator), allocator);
    return info;
}

// Copies key and value into the document, which therefore stays valid after the caller's strings
// are gone. The explicit size spares a search for the terminator.
void addText(JsonDocument& info, const char* key, const std::string& value)
{
    auto& allocator = info.GetAllocator();
    info.AddMember(
        JsonValue(key, allocator), JsonValue(value.c_str(), rapidjson::SizeType(value.size()), allocator), allocator);
}

} // namespace

ScriptedChannel::ScriptedChannel(NotificationCenter& center, DispatchQueue& queue, ChannelOutcomes outcomes)
    : m_center(center)
    , m_queue(queue)
    , m_outcomes(std::move(outcomes))
{
    VOREL_ASSERT_MAIN_THREAD();
}

// Runs before, if given, and then posts, both in one queued step. Only the name's pointer is kept,
// so it must stay valid until the queue runs; the ChannelNotification constants do.
void ScriptedChannel::postLater(const char* name, JsonDocument userInfo, std::function<void()> before)
{
    const WeakPtr<ScriptedChannel> weak = m_weakFactory.weakPtr();
    // A JsonDocument can be moved but not copied; sharing it keeps the closure copyable and the
    // user info alive throughout the post.
    auto info = std::make_shared<JsonDocument>(std::move(userInfo));
    m_queue.async([this, weak, name, info, before = std::move(before)] {
        // Must come first: before and m_center both reach into the channel, which may have been
        // destroyed while the step waited.
        if (!weak.get())
            return;
        // State changes precede the post, so a handler that calls login() again finds m_loginOpen
        // already false and its request is not dropped.
        if (before)
            before();
        m_center.post(name, nullptr, info.get());
    });
}

void ScriptedChannel::initWithDictionary(const JsonValue&)
{
    VOREL_ASSERT_MAIN_THREAD();
    const bool ok = m_outcomes.init == ChannelOutcomes::Init::Ok;
    postLater(ChannelNotification::initDidFinish,
        ok ? userInfoWith(ChannelError::none, "channel init success")
           : userInfoWith(ChannelError::failed, "channel init fail"));
}

void ScriptedChannel::login()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Counted even when the request is then ignored: two calls in a row give a count of 2 but one
    // notification.
    ++m_loginRequests;
    // One login window at a time, as a channel SDK shows it.
    if (m_loginOpen)
        return;
    m_loginOpen = true;
    switch (m_outcomes.login) {
    case ChannelOutcomes::Login::Ok: {
        JsonDocument info = userInfoWith(ChannelError::none, "login success");
        addText(info, "userId", m_outcomes.userId);
        addText(info, "sessionId", m_outcomes.sessionId);
        // The values are captured by copy, so the fields set later agree with the user info built
        // here even if the outcomes are replaced in between.
        postLater(ChannelNotification::login, std::move(info),
            [this, id = m_outcomes.userId, nick = m_outcomes.userNick, session = m_outcomes.sessionId] {
                m_loginOpen = false;
                m_userId = id;
                m_userNick = nick;
                m_sessionId = session;
            });
        break;
    }
    case ChannelOutcomes::Login::Cancelled:
        postLater(ChannelNotification::login, userInfoWith(ChannelError::cancelled, "login cancelled"),
            [this] { m_loginOpen = false; });
        break;
    case ChannelOutcomes::Login::Failed:
        postLater(ChannelNotification::login, userInfoWith(ChannelError::failed, "login failed"),
            [this] { m_loginOpen = false; });
        break;
    }
}

void ScriptedChannel::logout()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_outcomes.logout == ChannelOutcomes::Logout::Failed) {
        // A failed logout passes no state change, so the user and session stay as they were.
        postLater(ChannelNotification::logout, userInfoWith(ChannelError::failed, "logout failed"));
        return;
    }
    m_loginOpen = false;
    // Until this step runs, userId() and sessionId() still return the old session.
    postLater(ChannelNotification::logout, userInfoWith(ChannelError::none, "logout"), [this] {
        m_userId.clear();
        m_userNick.clear();
        m_sessionId.clear();
    });
}

void ScriptedChannel::updateRoleInfoWithIsCreate(const ChannelRoleInfo& role, bool isCreate)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_roleReports.push_back({ role, isCreate });
}

void ScriptedChannel::buyOrderIdProductInfoRoleInfo(
    const std::string& orderId, const ChannelProductInfo& product, const ChannelRoleInfo& role)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Kept before the outcome is looked at, so orders() also holds cancelled and failed payments.
    m_orders.push_back({ orderId, product, role });
    const int32_t error = m_outcomes.pay == ChannelOutcomes::Pay::Ok ? ChannelError::none
        : m_outcomes.pay == ChannelOutcomes::Pay::Cancelled          ? ChannelError::rechargeCancelled
                                                                     : ChannelError::rechargeFailed;
    JsonDocument info = userInfoWith(error, "recharge message");
    addText(info, "orderId", orderId);
    addText(info, "cpOrderId", product.productOrderID);
    addText(info, "sdkOrderId", "");
    postLater(ChannelNotification::rechargeResult, std::move(info));
}

int32_t ScriptedChannel::openURLSourceApplicationApplicationAnnotation(
    const std::string& url, const std::string&, const JsonValue&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_openedUrls.push_back(url);
    return 0;
}

int32_t ScriptedChannel::openURLApplication(const std::string& url)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_openedUrls.push_back(url);
    return 0;
}

int32_t ScriptedChannel::openURLApplicationOptions(const std::string& url, const JsonValue&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_openedUrls.push_back(url);
    return 0;
}

} // namespace vorel

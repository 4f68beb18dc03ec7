// The aggregator observes its channel with itself as the observer, so that the
// destructor can drop exactly its own registrations.
#include "platform/channel/ChannelAggregator.h"

#include "platform/channel/AggregatorNotifications.h"
#include "platform/channel/ChannelNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <charconv>

namespace vorel {

namespace {

// Stands between a game and one channel: requests go down to the channel, and the channel's
// notifications come back up as the aggregator's own, with its own error codes. Init must succeed
// first; until then login, logout and payment are refused with notInitialised and role reports are
// dropped. Results of forwarded requests arrive in the channel...() handlers, which the
// constructor registers on the shared notification centre. Application events are noted in
// m_applicationEvents, and URLs are also passed to the channel. Everything runs on the main
// thread, so the state has no lock.
bool isDigits(std::string_view text, size_t length)
{
    if (text.size() != length)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A notification without user info, without "error" or with a value that is not an integer counts
// as failed, so a malformed one never passes for success.
int32_t errorOf(const JsonValue& userInfo)
{
    if (!userInfo.IsObject())
        return AggregatorError::failed;
    auto member = userInfo.FindMember("error");
    if (member == userInfo.MemberEnd() || !member->value.IsInt())
        return AggregatorError::failed;
    return member->value.GetInt();
}

std::string textOf(const JsonValue& userInfo, const char* key)
{
    // FindMember() may only be called on an object, and a notification can come without user info.
    if (!userInfo.IsObject())
        return {};
    auto member = userInfo.FindMember(key);
    return member != userInfo.MemberEnd() && member->value.IsString() ? member->value.GetString() : std::string();
}

JsonDocument errorInfo(int32_t error)
{
    JsonDocument info(rapidjson::kObjectType);
    info.AddMember("error", error, info.GetAllocator());
    return info;
}

// Key and value are copied into the document's allocator, so the caller's strings may go away
// before the document does.
void addText(JsonDocument& info, const char* key, const std::string& value)
{
    auto& allocator = info.GetAllocator();
    info.AddMember(
        JsonValue(key, allocator), JsonValue(value.c_str(), rapidjson::SizeType(value.size()), allocator), allocator);
}

// The two records name the same facts differently, so each field is carried over by hand; a field
// added to one needs a line here.
ChannelRoleInfo channelRole(const AggregatorRoleInfo& role)
{
    ChannelRoleInfo info;
    info.serverId = role.serverId;
    info.serverName = role.serverName;
    info.gameRoleName = role.roleName;
    info.gameRoleID = role.roleId;
    info.gameUserBalance = role.balance;
    info.vipLevel = role.vipLevel;
    info.gameUserLevel = role.roleLevel;
    info.partyName = role.partyName;
    info.roleCreatTime = role.createTime;
    info.fightPower = role.fightPower;
    return info;
}

} // namespace

ChannelAggregator::ChannelAggregator(NotificationCenter& center, std::unique_ptr<AggregatorChannel> channel)
    : m_center(center)
    , m_channel(std::move(channel))
{
    VOREL_ASSERT_MAIN_THREAD();
    // The handlers capture `this`, and `this` is also the observer key under which the destructor
    // removes them.
    m_center.addObserver(this, ChannelNotification::initDidFinish, nullptr,
        [this](const Notification& notification) { channelInitDidFinish(notification.userInfo); });
    m_center.addObserver(this, ChannelNotification::login, nullptr,
        [this](const Notification& notification) { channelLogin(notification.userInfo); });
    m_center.addObserver(this, ChannelNotification::logout, nullptr,
        [this](const Notification& notification) { channelLogout(notification.userInfo); });
    m_center.addObserver(this, ChannelNotification::rechargeResult, nullptr,
        [this](const Notification& notification) { channelRechargeResult(notification.userInfo); });
}

ChannelAggregator::~ChannelAggregator()
{
    // Without this the centre would go on calling handlers that point at a destroyed object. The
    // centre must therefore outlive the aggregator.
    m_center.removeObserver(this);
}

// A malformed key or code is answered at once with a failed init notification and never reaches
// the channel. Otherwise the answer comes later through channelInitDidFinish().
void ChannelAggregator::initWithConfigApplicationDidFinishLaunchingWithOptions(
    const AggregatorInitConfigure& configure, UIApplication*, const JsonValue& launchOptions)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!isDigits(configure.productKey, 8) || !isDigits(configure.productCode, 32)) {
        log(LogLevel::Error,
            "ChannelAggregator: the product key must be 8 digits and the product code 32; not started");
        JsonDocument info = errorInfo(AggregatorError::failed);
        addText(info, "msg", "bad product key or code");
        m_center.post(AggregatorNotification::init, nullptr, &info);
        return;
    }
    m_productKey = configure.productKey;
    // Set before the channel is called, so that a channel which posts its result from inside the
    // call is still heard.
    m_initialising = true;
    // The channel gets an object in every case: a copy of the launch options, or an empty one when
    // they are not an object.
    JsonDocument configuration(rapidjson::kObjectType);
    if (launchOptions.IsObject())
        configuration.CopyFrom(launchOptions, configuration.GetAllocator());
    m_channel->initWithDictionary(configuration);
}

void ChannelAggregator::channelInitDidFinish(const JsonValue& userInfo)
{
    // Only an answer to a pending init counts; a second notification for the same init is ignored.
    if (!m_initialising)
        return;
    m_initialising = false;
    const int32_t error = errorOf(userInfo) == 0 ? AggregatorError::none : AggregatorError::failed;
    // Updated before the post, so that an observer can log in straight from the init notification.
    // A later init that fails takes the ready state away again.
    m_initialised = error == AggregatorError::none;
    JsonDocument info = errorInfo(error);
    addText(info, "msg", m_initialised ? "init success" : "init fail");
    m_center.post(AggregatorNotification::init, nullptr, &info);
}

// Nothing is returned: a refusal arrives as the same login notification as a real result, so the
// caller has one place to listen.
void ChannelAggregator::login()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_initialised) {
        log(LogLevel::Error, "ChannelAggregator: login before a successful init");
        JsonDocument info = errorInfo(AggregatorError::notInitialised);
        m_center.post(AggregatorNotification::login, nullptr, &info);
        return;
    }
    m_channel->login();
}

void ChannelAggregator::channelLogin(const JsonValue& userInfo)
{
    const int32_t error = errorOf(userInfo);
    if (error != 0) {
        // Only a cancelled login keeps its meaning; other channel errors become the general
        // failure.
        JsonDocument info
            = errorInfo(error == ChannelError::cancelled ? AggregatorError::cancelled : AggregatorError::failed);
        m_center.post(AggregatorNotification::login, nullptr, &info);
        return;
    }
    // The account is asked of the channel, not read from the notification, and is stored before
    // the post, so observers find it up to date.
    m_userId = m_channel->userId();
    m_userNickname = m_channel->userNick();
    JsonDocument info = errorInfo(AggregatorError::none);
    addText(info, "user_token", m_channel->sessionId());
    m_center.post(AggregatorNotification::login, nullptr, &info);
}

void ChannelAggregator::logout()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_initialised) {
        JsonDocument info = errorInfo(AggregatorError::notInitialised);
        m_center.post(AggregatorNotification::logout, nullptr, &info);
        return;
    }
    m_channel->logout();
}

void ChannelAggregator::channelLogout(const JsonValue& userInfo)
{
    const int32_t error = errorOf(userInfo) == 0 ? AggregatorError::none : AggregatorError::failed;
    // A failed logout keeps the stored account, since the player is still signed in.
    if (error == AggregatorError::none) {
        m_userId.clear();
        m_userNickname.clear();
    }
    JsonDocument info = errorInfo(error);
    m_center.post(AggregatorNotification::logout, nullptr, &info);
}

// Returning 0 says only that the order was handed to the channel; whether it was paid comes later
// in the recharge notification. A refusal is returned directly and posts nothing.
int32_t ChannelAggregator::payOrderInfoRoleInfo(const AggregatorPayOrderInfo& order, const AggregatorRoleInfo& role)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_initialised)
        return AggregatorError::notInitialised;
    ChannelProductInfo product;
    product.goodsID = order.goodsId;
    product.productName = order.productName;
    product.productOrderID = order.cpOrderId;
    product.count = order.count;
    product.amount = order.amount;
    product.extrasParams = order.extension;
    product.productDesc = order.productDesc;
    product.price = order.price;
    product.quantifier = order.quantifier;
    product.callbackUrl = order.callbackUrl;
    // Key 12345678 with m_lastOrderNumber at 2 gives "12345678-3". The number goes up only for
    // orders that reach the channel. It is separate from the game's own id, which travels in
    // productOrderID.
    const std::string orderId = m_productKey + "-" + std::to_string(++m_lastOrderNumber);
    m_channel->buyOrderIdProductInfoRoleInfo(orderId, product, channelRole(role));
    return 0;
}

void ChannelAggregator::channelRechargeResult(const JsonValue& userInfo)
{
    const int32_t channelError = errorOf(userInfo);
    // The player's cancelling stays distinct from other failures, so the game can tell them apart:
    // 0, payCancelled or payFailed.
    const int32_t error = channelError == 0               ? AggregatorError::none
        : channelError == ChannelError::rechargeCancelled ? AggregatorError::payCancelled
                                                          : AggregatorError::payFailed;
    JsonDocument info = errorInfo(error);
    // Both ids are echoed from the channel's notification, and are empty text when it did not give
    // them.
    addText(info, "orderId", textOf(userInfo, "orderId"));
    addText(info, "cpOrderId", textOf(userInfo, "cpOrderId"));
    m_center.post(AggregatorNotification::recharge, nullptr, &info);
}

// Before a successful init the report is dropped without a log line or a notification.
void ChannelAggregator::updateRoleInfoIsCreate(const AggregatorRoleInfo& role, bool isCreate)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_initialised)
        m_channel->updateRoleInfoWithIsCreate(channelRole(role), isCreate);
}

int32_t ChannelAggregator::channelType() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string code = m_channel->channelCode();
    int32_t type = 0;
    // The whole text must be a number that fits: "12" gives 12, while "12a", empty text and a
    // value beyond 32 bits all give 0. A caller cannot tell these from a channel whose type is 0.
    auto [end, status] = std::from_chars(code.data(), code.data() + code.size(), type);
    return status == std::errc() && end == code.data() + code.size() ? type : 0;
}

// The channel's interface has no entry point for this event, so it is only noted; the same holds
// for the other life-cycle and remote-notification calls below.
void ChannelAggregator::applicationWillResignActive(UIApplication*)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_applicationEvents.push_back("applicationWillResignActive");
}

void ChannelAggregator::applicationDidEnterBackground(UIApplication*)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_applicationEvents.push_back("applicationDidEnterBackground");
}

void ChannelAggregator::applicationWillEnterForeground(UIApplication*)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_applicationEvents.push_back("applicationWillEnterForeground");
    // Posted on every return to the foreground, whether or not a pause screen was up.
    m_center.post(AggregatorNotification::pauseOver);
}

void ChannelAggregator::applicationDidBecomeActive(UIApplication*)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_applicationEvents.push_back("applicationDidBecomeActive");
}

void ChannelAggregator::applicationWillTerminate(UIApplication*)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_applicationEvents.push_back("applicationWillTerminate");
}

// Only the event's name is kept, not the device token.
void ChannelAggregator::applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication*, const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_applicationEvents.push_back("applicationDidRegisterForRemoteNotificationsWithDeviceToken");
}

void ChannelAggregator::applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication*, const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_applicationEvents.push_back("applicationDidFailToRegisterForRemoteNotificationsWithError");
}

void ChannelAggregator::applicationDidReceiveRemoteNotification(UIApplication*, const JsonValue&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_applicationEvents.push_back("applicationDidReceiveRemoteNotification");
}

bool ChannelAggregator::openURLApplication(const std::string& url, UIApplication*)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_applicationEvents.push_back("openURLApplication");
    // The channel answers with a number; anything but 0 is reported as handled. The two other URL
    // forms follow the same rule.
    return m_channel->openURLApplication(url) != 0;
}

bool ChannelAggregator::openURLSourceApplicationApplicationAnnotation(
    const std::string& url, const std::string& sourceApplication, UIApplication*, const JsonValue& annotation)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_applicationEvents.push_back("openURLSourceApplicationApplicationAnnotation");
    return m_channel->openURLSourceApplicationApplicationAnnotation(url, sourceApplication, annotation) != 0;
}

bool ChannelAggregator::openURLApplicationOptions(const std::string& url, UIApplication*, const JsonValue& options)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_applicationEvents.push_back("openURLApplicationOptions");
    return m_channel->openURLApplicationOptions(url, options) != 0;
}

// The channel's mask is returned unchanged. Being a query, it leaves no entry in
// m_applicationEvents.
uint32_t ChannelAggregator::applicationSupportedInterfaceOrientationsForWindow(UIApplication*) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_channel->applicationSupportedInterfaceOrientationsForWindow();
}

} // namespace vorel

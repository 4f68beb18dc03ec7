// Logs the aggregation library would write carry its prefix, so that they
// read as one stream with its own.
#include "plsdk/channel/ChannelPlugin.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "plsdk/channel/PLmsSDK.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/pay/PLMoney.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vorel {

namespace {

constexpr const char* logPrefix = "[Aggregator] ";
// A configuration file larger than this is no configuration.
constexpr std::uintmax_t maxConfigBytes = 1 << 20;

// The plug-in that the static accessors hand out, not owned here. It is null until one is
// constructed, so callers have to check.
ChannelPlugin* livePlugin = nullptr;

// Lets a configuration entry be written as text or as a number: "42" and 42 both give "42". The
// unsigned test catches integers above the signed 64-bit range; any other kind of value comes back
// as its JSON text.
std::string valueText(const JsonValue& value)
{
    if (value.IsString())
        return value.GetString();
    if (value.IsInt64())
        return std::to_string(value.GetInt64());
    if (value.IsUint64())
        return std::to_string(value.GetUint64());
    return toJsonText(value);
}

// The text of `key` in `dictionary`; nullopt when it is absent.
std::optional<std::string> entryText(const JsonValue& dictionary, const char* key)
{
    // FindMember needs an object, so callers check with isNonEmptyDictionary first.
    auto member = dictionary.FindMember(key);
    if (member == dictionary.MemberEnd())
        return std::nullopt;
    return valueText(member->value);
}

bool isNonEmptyDictionary(const JsonValue& value)
{
    // The order matters: MemberCount may only be asked of an object.
    return value.IsObject() && value.MemberCount() > 0;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // The size is checked before anything is read, so an oversized file is never loaded. A missing
    // file sets `error` instead of throwing and ends here too; a file of exactly 1048576 bytes
    // still passes.
    if (error || size > maxConfigBytes)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return in ? std::optional<std::string>(bytes.str()) : std::nullopt;
}

// Returns null for a result outside 0 to 2; the caller then logs the number itself, so 7 is shown
// as "7".
const char* roleReportText(int64_t result)
{
    switch (result) {
    case 0:
        return "服务连接失败";
    case 1:
        return "提交成功";
    case 2:
        return "信息不全";
    default:
        return nullptr;
    }
}

// Runs `call`, logging an exception it throws with the entry point's name.
template <typename Call> void guarded(const char* name, Call&& call)
{
    // Stops only exceptions derived from std::exception; anything else still reaches the caller of
    // the entry point.
    try {
        call();
    } catch (const std::exception& exception) {
        log(LogLevel::Error, "%s,%s", name, exception.what());
    }
}

} // namespace

// The state is a member of the live plug-in and dies with it, so the pointer must not be kept
// beyond the plug-in's life. Main thread only.
ChannelPluginState* ChannelPluginState::defaultCooperater()
{
    VOREL_ASSERT_MAIN_THREAD();
    return livePlugin ? &livePlugin->state() : nullptr;
}

ChannelPluginHelper* ChannelPluginHelper::sharedInstance()
{
    VOREL_ASSERT_MAIN_THREAD();
    return livePlugin ? &livePlugin->helper() : nullptr;
}

ChannelPlugin::ChannelPlugin(NotificationCenter& center)
    : m_center(center)
    , m_state(center)
{
    // The plug-in constructed last becomes the live one, replacing an earlier one.
    livePlugin = this;
}

ChannelPlugin::~ChannelPlugin()
{
    // Destroying a plug-in that has already been replaced must not unregister its successor.
    if (livePlugin == this)
        livePlugin = nullptr;
}

ChannelPlugin* ChannelPlugin::defaultChannel()
{
    return livePlugin;
}

void ChannelPlugin::initWithDictionary(const JsonValue& configuration)
{
    // Stored first, because channelCode() looks in this configuration before it turns to the
    // bundled file.
    m_state.setChannelCfgDic(configuration);
    PLmsSDK::didFinishLaunching();
    // The record's default state is 1, so this notification carries error 0. It does not depend on
    // anything the library's start-up call returns.
    const ChannelInitNotifyInfo info = ChannelInitNotifyInfo::successInfo();
    const JsonDocument userInfo = info.getNotifyDic();
    m_center.post(info.getNotifyName(), nullptr, &userInfo);
}

void ChannelPlugin::login()
{
    // One login window at a time: while hasShowLogin is set, further calls do nothing. A
    // successful login, the failure code -9 or logout() clears it.
    if (m_helper.hasShowLogin)
        return;
    m_helper.hasShowLogin = true;
    // The callbacks may run after the plug-in is destroyed, so each tests `weak` before it touches
    // `this`.
    const WeakPtr<ChannelPlugin> weak = m_weakFactory.weakPtr();
    PLmsSDK::loadLoginViewResultSuccessFailed(
        [this, weak](
            const std::string&, const std::string& userName, const std::string& sign, const std::string& rzStatus) {
            if (!weak.get())
                return;
            m_helper.hasShowLogin = false;
            // Set before loginStateChange, so that code reacting to the login already gets the new
            // status from realNameInfo().
            m_helper.rzStatus = rzStatus;
            ChannelLoginNotifyInfo info = ChannelLoginNotifyInfo::info();
            // The login answer supplies a single name, which serves as both the user id and the
            // nickname; `sign` becomes the session id.
            info.uid = userName;
            info.userNick = userName;
            info.sessionId = sign;
            m_state.loginStateChange(info);
        },
        [this, weak](int64_t code, const std::string&) {
            // Other codes are failed requests: the window stays open for another try.
            if (!weak.get() || code != -9)
                return;
            // Leaves the same state as logout(), but without calling the library's LoginOut.
            m_helper.hasShowLogin = false;
            m_helper.rzStatus = "0";
            m_state.setIsLogin(false);
            m_state.loginStateChange(ChannelLoginNotifyInfo::zhuxiaoInfo());
        });
}

void ChannelPlugin::logout()
{
    PLmsSDK::LoginOut();
    // Cleared so that login() can show its window again, even if the previous window never
    // answered.
    m_helper.hasShowLogin = false;
    m_helper.rzStatus = "0";
    m_state.setIsLogin(false);
    m_state.loginStateChange(ChannelLoginNotifyInfo::zhuxiaoInfo());
}

// The answer goes to `callback`, which runs before this returns; the returned 0 says nothing about
// the login. An empty callback is allowed.
int32_t ChannelPlugin::isLogined(const std::function<void(bool)>& callback) const
{
    if (callback)
        callback(m_state.isLogin());
    return 0;
}

void ChannelPlugin::updateUserId(const JsonValue& value)
{
    // A value that is not a string, or is empty, leaves the stored id as it was.
    if (value.IsString() && value.GetStringLength() > 0)
        m_state.setUserId(value.GetString());
}

void ChannelPlugin::updateUserNick(const JsonValue& value)
{
    if (value.IsString() && value.GetStringLength() > 0)
        m_state.setUserNick(value.GetString());
}

JsonDocument ChannelPlugin::realNameInfo() const
{
    int64_t status = 0;
    const std::string& text = m_helper.rzStatus;
    // from_chars reads the leading digits and leaves `status` at 0 when there are none, so an
    // empty rzStatus counts as not verified.
    std::from_chars(text.data(), text.data() + text.size(), status);
    // The age is one of three fixed values, not a real one: status "0" gives realName false and
    // age -1, "2" gives true and 10, "1" or any other number gives true and 20.
    const int32_t age = status == 0 ? -1 : status == 2 ? 10 : 20;
    JsonDocument info(rapidjson::kObjectType);
    auto& allocator = info.GetAllocator();
    info.AddMember("realName", status != 0, allocator);
    info.AddMember("age", age, allocator);
    info.AddMember("realResumeGame", true, allocator);
    info.AddMember("other", "", allocator);
    return info;
}

void ChannelPlugin::updateRoleInfoWithIsCreate(const ChannelRoleInfo& role, bool)
{
    // The callback captures nothing and only logs, so it may run after the plug-in is gone.
    PLmsSDK::SetUserInfoDataWithRoleIdRoleNameRoleLevelZoneIdZoneNameAttachBlock(
        role.gameRoleID, role.gameRoleName, role.gameUserLevel, role.serverId, role.serverName, "", [](int64_t result) {
            const char* text = roleReportText(result);
            const std::string shown = text ? text : std::to_string(result);
            log(LogLevel::Info, "%s渠道上传角色信息：%s", logPrefix, shown.c_str());
        });
}

int32_t ChannelPlugin::openURLSourceApplicationApplicationAnnotation(
    const std::string& url, const std::string& sourceApplication, const JsonValue& annotation)
{
    // Returns 0 even when the library throws; the exception shows up only in the log.
    guarded("openURLSourceApplicationApplicationAnnotation",
        [&] { PLmsSDK::applicationOpenURLSourceApplicationAnnotation(url, sourceApplication, annotation); });
    return 0;
}

int32_t ChannelPlugin::openURLApplication(const std::string& url)
{
    guarded("openURLApplication", [&] { PLmsSDK::applicationHandleOpenURL(url); });
    return 0;
}

int32_t ChannelPlugin::openURLApplicationOptions(const std::string& url, const JsonValue& options)
{
    guarded("openURLApplicationOptions", [&] { PLmsSDK::applicationOpenURLOptions(url, options); });
    return 0;
}

uint32_t ChannelPlugin::applicationSupportedInterfaceOrientationsForWindow() const
{
    return PLmsSDK::applicationSupportedInterfaceOrientationsForWindow();
}

void ChannelPlugin::buyOrderIdProductInfoRoleInfo(
    const std::string& orderId, const ChannelProductInfo& product, const ChannelRoleInfo& role)
{
    // The order, product and role are stored before the amount is checked, so a refused order also
    // replaces the previous one in the state.
    m_state.setOrderId(orderId);
    m_state.setProductInfo(product);
    m_state.setRoleInfo(role);
    // Exact to the fen: an amount that is not a decimal with at most two
    // places is refused rather than rounded.
    const auto money = PLMoney::fromText(product.amount, 2);
    if (!money) {
        log(LogLevel::Error, "%sorder %s: the amount is not a decimal of yuan", logPrefix, orderId.c_str());
        // A refused amount is answered at once, before this function returns, and the library is
        // never called.
        postRecharge(ChannelRechargeNotifyInfo::failureState, orderId, product.productOrderID);
        return;
    }
    // Each answer carries the ids of its own order: a later order replaces
    // the stored one before this one is answered.
    const WeakPtr<ChannelPlugin> weak = m_weakFactory.weakPtr();
    PLmsSDK::loadToPayVCWithroleidMoneyServeridProductNameProductDescAttachSuccessFaild(
        role.gameRoleID, money->textWithPlaces(2), role.serverId, product.productName, product.productDesc, orderId,
        [this, weak, orderId, cpOrderId = product.productOrderID](const std::string&, const std::string&) {
            if (weak.get())
                postRecharge(ChannelRechargeNotifyInfo::successState, orderId, cpOrderId);
        },
        [this, weak, orderId, cpOrderId = product.productOrderID](const std::string&, int64_t, const std::string&) {
            if (weak.get())
                postRecharge(ChannelRechargeNotifyInfo::failureState, orderId, cpOrderId);
        });
}

void ChannelPlugin::postRecharge(int64_t state, const std::string& orderId, const std::string& cpOrderId)
{
    // The message keeps its default text and the channel's own order id stays empty, so
    // "sdkOrderId" is sent as an empty string.
    ChannelRechargeNotifyInfo info = ChannelRechargeNotifyInfo::info();
    info.state = state;
    info.aggregatorOrderID = orderId;
    info.cpOrderID = cpOrderId;
    const JsonDocument userInfo = info.getNotifyDic();
    m_center.post(info.getNotifyName(), nullptr, &userInfo);
}

// Looks in the configuration given at start-up, then in the bundled file. With no usable file the
// result is unknownChannelType; a file that has entries but no "channel_type" gives an empty
// string instead.
std::string ChannelPlugin::channelCode() const
{
    const JsonValue& configuration = m_state.channelCfgDic();
    if (isNonEmptyDictionary(configuration)) {
        if (auto type = entryText(configuration, "channel_type"))
            return *type;
    }
    const JsonDocument found = findConfigDict();
    if (!isNonEmptyDictionary(found))
        return unknownChannelType;
    return entryText(found, "channel_type").value_or(std::string());
}

std::string ChannelPlugin::channelName() const
{
    return PLSdkContext::current().settings().channelName;
}

std::optional<std::string> ChannelPlugin::DES128DecryptDataWithKey(std::string_view data, std::string_view key)
{
    DesKey bytes {};
    // Copies no more than DesKey holds: a longer key is cut, and a shorter one leaves the
    // remaining bytes zero.
    std::memcpy(bytes.data(), key.data(), std::min(key.size(), bytes.size()));
    return desEcbPkcs7Decrypt(bytes, data);
}

// Always returns an object, empty when no configuration could be read, so callers test it with
// isNonEmptyDictionary. A file absent from the bundle returns early without a log line; one that
// cannot be read or understood is logged.
JsonDocument ChannelPlugin::findConfigDict() const
{
    JsonDocument found(rapidjson::kObjectType);
    const auto file = PLSdkContext::current().mainBundle().pathForResourceOfType("channelConfig", "cfg");
    if (!file)
        return found;
    const auto bytes = readSmallFile(*file);
    if (bytes) {
        // The plain property list is tried first; decryption follows only when that gives no
        // dictionary with entries.
        auto plain = parsePropertyList(*bytes);
        if (!plain || !isNonEmptyDictionary(*plain)) {
            // Enciphered, the file holds a keyed archive of the dictionary.
            const auto decrypted = DES128DecryptDataWithKey(*bytes, PLSdkContext::current().settings().desKey);
            plain = decrypted ? KeyedUnarchiver::unarchiveObjectWithData(*decrypted) : std::nullopt;
        }
        if (plain && isNonEmptyDictionary(*plain))
            return std::move(*plain);
    }
    log(LogLevel::Error, "%s参数配置文件读取失败", logPrefix);
    return found;
}

} // namespace vorel

// URLs are split by hand: the generic URL parser lower-cases the host, and
// the quick login's host carries the account name as written.
#include "plsdk/channel/PLmsSDK.h"

#include "platform/alipay/AlipayClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/urlsession/URLCache.h"
#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/pay/PLNewPayVC.h"
#include "plsdk/pay/PLPayPlug.h"
#include "plsdk/ucenter/PLSuTabBarVC.h"
#include "rt2/base/Log.h"
#include "rt2/base/Url.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace vorel {

namespace {

constexpr const char* sourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";
constexpr std::string_view alipayResultHost = "safepay";

// The integer value of a code text: an optional sign and the leading digits;
// 0 when there are none.
int64_t integerValue(std::string_view text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed by hand;
    // " +200" then gives 200 and "12ab" gives 12.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // A number too large for int64_t also ends here as 0, since from_chars reports it as an error.
    return status == std::errc() ? value : 0;
}

// Folds only the ASCII letters and does not depend on the locale; other bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Both members are views into the URL text given to splitURL, which must outlive them.
struct HandedBackURL {
    std::string_view scheme;
    std::string_view host;
};

// The scheme (before "://") and the host (up to the path, query or fragment).
std::optional<HandedBackURL> splitURL(std::string_view url)
{
    // Without a separator, or with nothing before it, there is no scheme to compare, so the URL is
    // refused.
    const size_t separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0)
        return std::nullopt;
    std::string_view rest = url.substr(separator + 3);
    return HandedBackURL { url.substr(0, separator), rest.substr(0, rest.find_first_of("/?#")) };
}

// Keeps empty pieces and returns at least one part: "a&&b" gives "a", "" and "b", and an empty
// text gives one empty part. The parts are views into the given text.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Takes the account from a host such as "PLI_QUICK&bob&pw": the second part is the user name and
// the last one the password. Both are stored before the notification is posted, so an observer can
// read them from ShareVale.
void quickLogin(std::string_view host, const std::string& sourceApplication)
{
    // The empty check matters when no box app is configured: an unknown source would otherwise
    // equal the empty setting and be let in.
    const std::string& boxApp = PLSdkContext::current().settings().boxAppIdentifier;
    if (sourceApplication.empty() || sourceApplication != boxApp) {
        log(LogLevel::Warning, "PLmsSDK: a quick login not from the box app is ignored");
        return;
    }
    // Split before percent-decoding, so an encoded "%26" inside a name or password does not act as
    // a separator. A literal "/", "?" or "#" would already have ended the host, so these must
    // arrive encoded too.
    const std::vector<std::string_view> parts = split(host, '&');
    if (parts.size() < 2)
        return;
    ShareVale& values = ShareVale::sharedInstance();
    values.setUserName(percentDecode(parts[1]));
    values.setPassWord(percentDecode(parts.back()));
    NotificationCenter::defaultCenter().post(PLmsSDK::quickLoginNotification);
}

// Common end of the three URL entry points. A URL must first carry this game's scheme; then the
// host chooses between the Alipay result and the quick login.
void handOpenURL(const std::string& url, const std::string& sourceApplication)
{
    const auto parts = splitURL(url);
    // Only the scheme is logged: the host and the query may carry an account.
    log(LogLevel::Info, "PLmsSDK: URL handed back, scheme %.*s", parts ? int(parts->scheme.size()) : 0,
        parts ? parts->scheme.data() : "");
    if (!parts)
        return;
    // Schemes are case-insensitive, so with game id 1001 "plintoalipayscheme1001" matches too.
    // While no game id is known, no URL is accepted.
    const auto gameID = ShareVale::sharedInstance().gameID();
    if (!gameID || !equalsIgnoringCase(parts->scheme, PLmsSDK::returnSchemePrefix + *gameID))
        return;
    // The host must equal this text exactly, case included. The result reaches PLPayPlug through
    // the callback, not through a return value.
    if (parts->host == alipayResultHost) {
        AlipayClient::defaultService().processOrderWithPaymentResultStandbyCallback(
            url, [](const JsonValue& result) { PLPayPlug::sharedInstance().setAlipayResultDic(result); });
        return;
    }
    // The marker may stand anywhere in the host; quickLogin then checks the source application and
    // the number of parts.
    if (parts->host.find(PLmsSDK::quickLoginMarker) != std::string_view::npos)
        quickLogin(parts->host, sourceApplication);
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words)
{
    for (std::string_view word : words) {
        if (text.find(word) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

void PLmsSDK::didFinishLaunching()
{
    // Replies of the SDK's GET requests and web pictures are kept across
    // launches in the application's caches folder.
    platform::URLCache::setSharedURLCache(std::make_shared<platform::URLCache>(
        sharedCacheMemoryCapacity, sharedCacheDiskCapacity, sharedCacheDiskPath, PLSdkContext::current().paths()));
    // The helper button lives in the core, which knows nothing of the user
    // centre; the facade, above both, tells it what to open.
    TSQHelperBtn::setUserCentreOpener(&PLSuTabBarVC::presentUserCentre);
}

// The login window reports a failure as two texts, message first; the caller gets the code first
// and as an integer. An empty failure callback is allowed.
void PLmsSDK::loadLoginViewResultSuccessFailed(LoginSuccess success, LoginFailed failed)
{
    PLLoginVC::loadAlterLoginVCResultSuccessFailed(
        std::move(success), [failed = std::move(failed)](const std::string& message, const std::string& code) {
            if (failed)
                failed(integerValue(code), message);
        });
}

// The pay centre takes the server id before the money and the attach text before the product
// texts, unlike this method. As all six are strings, the compiler would not notice a swapped pair.
void PLmsSDK::loadToPayVCWithroleidMoneyServeridProductNameProductDescAttachSuccessFaild(const std::string& roleId,
    const std::string& money, const std::string& serverId, const std::string& productName,
    const std::string& productDesc, const std::string& attach, PaySuccess success, PayFailed failed)
{
    PLNewPayVC::loadToPayVCWithroleidServiceIDAliPayMoneyCpExtendProductNameProductDescSuccessFaild(roleId, serverId,
        money, attach, productName, productDesc, std::move(success),
        [failed = std::move(failed)](const std::string& message, const std::string& code, const std::string& amount) {
            if (failed)
                failed(message, integerValue(code), amount);
        });
}

void PLmsSDK::LoginOut()
{
    TSQHelperBtn::hide();
    TSQHelperBtn::shared().cancelTimer();
    // Called while the session id and token are still set; clearing them first would leave this
    // call none to read.
    PLAccountApi::LonginOutSendToService();
    ShareVale& values = ShareVale::sharedInstance();
    // Nothing reads the kept password or the session before the next login
    // writes new ones: they need not outlive the session.
    values.setPassWord(std::nullopt);
    values.setSid(std::nullopt);
    values.setLoginToken(std::nullopt);
    values.setLoginStyle(2);
}

void PLmsSDK::SetUserInfoDataWithRoleIdRoleNameRoleLevelZoneIdZoneNameAttachBlock(const std::string& roleId,
    const std::string& roleName, const std::string& roleLevel, const std::string& zoneId, const std::string& zoneName,
    const std::string& attach, RoleBlock block)
{
    // The attach text is not checked and may be empty. Here the block runs before this method
    // returns.
    if (roleId.empty() || roleName.empty() || roleLevel.empty() || zoneId.empty() || zoneName.empty()) {
        if (block)
            block(2);
        return;
    }
    JsonDocument info(rapidjson::kObjectType);
    auto& allocator = info.GetAllocator();
    // Copies key and value into the document's allocator, so the dictionary does not depend on the
    // caller's strings.
    const auto add = [&](const char* key, const std::string& value) {
        info.AddMember(JsonValue(key, allocator),
            JsonValue(value.c_str(), rapidjson::SizeType(value.size()), allocator), allocator);
    };
    add("roleId", roleId);
    add("roleName", roleName);
    add("roleLevel", roleLevel);
    add("zoneId", zoneId);
    add("zoneName", zoneName);
    // The attach text travels under the key "ext", the one key that differs from its parameter's
    // name.
    add("ext", attach);
    // Each callback holds its own copy of the block, as either may be the one to run. The failure
    // text is dropped; the caller sees only 0.
    PLAccountApi::SetRoleInfoWithInfoDicSuccessFailed(
        info,
        [block] {
            if (block)
                block(1);
        },
        [block](const std::string&) {
            if (block)
                block(0);
        });
}

void PLmsSDK::applicationHandleOpenURL(const std::string& url)
{
    // No source application is known here, so an Alipay result is still handled but a quick login
    // is refused.
    handOpenURL(url, {});
}

void PLmsSDK::applicationOpenURLSourceApplicationAnnotation(
    const std::string& url, const std::string& sourceApplication, const JsonValue&)
{
    handOpenURL(url, sourceApplication);
}

void PLmsSDK::applicationOpenURLOptions(const std::string& url, const JsonValue& options)
{
    // Stays empty when the options are not an object or the key is missing or not a string;
    // quickLogin then refuses the URL.
    std::string sourceApplication;
    if (options.IsObject()) {
        auto member = options.FindMember(sourceApplicationKey);
        if (member != options.MemberEnd() && member->value.IsString())
            sourceApplication = member->value.GetString();
    }
    handOpenURL(url, sourceApplication);
}

// Reduces the listed names to two flags, portrait and landscape, and maps them to one of three
// masks. The list is read from the bundle on each call.
uint32_t PLmsSDK::applicationSupportedInterfaceOrientationsForWindow()
{
    bool portrait = false;
    bool landscape = false;
    const auto information = PLSdkContext::current().mainBundle().dictionaryForPropertyList("Info");
    if (information) {
        auto list = information->FindMember("UISupportedInterfaceOrientations");
        if (list != information->MemberEnd() && list->value.IsArray()) {
            for (const JsonValue& entry : list->value.GetArray()) {
                if (!entry.IsString())
                    continue;
                const std::string_view name = entry.GetString();
                portrait = portrait || containsAny(name, { "Portrait" });
                // One landscape side is enough to allow both: a list with only
                // "UIInterfaceOrientationLandscapeLeft" gives 24, and adding
                // "UIInterfaceOrientationPortrait" gives 26.
                landscape = landscape || containsAny(name, { "Left", "Right" });
            }
        }
    }
    if (portrait && landscape)
        return allOrientations;
    return portrait ? portraitOnly : landscapeOnly;
}

} // namespace vorel

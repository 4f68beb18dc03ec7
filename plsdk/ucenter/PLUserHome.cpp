/*
 * Asks the server for the home data, keeps a copy of the payload and answers questions about it.
 * loadData posts the player's identifiers; the reply goes to homeArrived, which replaces the
 * payload, derives the unread count and the two flags from it, and then tells the observer. The
 * text getters look fields up in the kept payload at each call. The switches hold no state here
 * but read and write ShareVale.
 */
#include "plsdk/ucenter/PLUserHome.h"

#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLBaseResponse.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

namespace {

// Shared and static, so that objectAt can return a reference that stays valid when there is
// nothing to point at.
const JsonValue& emptyObject()
{
    static const JsonValue empty(rapidjson::kObjectType);
    return empty;
}

// The object under `key` of `object`; an empty one when there is none.
const JsonValue& objectAt(const JsonValue& object, const char* key)
{
    if (!object.IsObject())
        return emptyObject();
    auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsObject() ? found->value : emptyObject();
}

// A missing value is sent as "". The value is copied into the body's allocator because `text` ends
// with this call; the key is merely referenced, so it must outlive the body, as a literal does.
void addText(JsonDocument& body, const char* key, const std::optional<std::string>& value)
{
    const std::string text = value.value_or("");
    auto& allocator = body.GetAllocator();
    body.AddMember(
        rapidjson::StringRef(key), JsonValue(text.data(), rapidjson::SizeType(text.size()), allocator), allocator);
}

} // namespace

PLUserHome::PLUserHome(Observer& observer)
    : m_observer(observer)
{
    // A new document is null; making it an object keeps dic() an object before the first reply.
    m_dic.SetObject();
}

void PLUserHome::loadData()
{
    VOREL_ASSERT_MAIN_THREAD();
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument body;
    body.SetObject();
    addText(body, "username", share.userName());
    addText(body, "appid", share.appID());
    addText(body, "gid", share.gameID());
    addText(body, "cpsId", share.chanelid());
    // Both callbacks hold a weak pointer, so a reply that comes after this object is gone is
    // dropped.
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        homePath, body,
        [weak = m_weakFactory.weakPtr()](const JsonValue& reply) {
            if (PLUserHome* home = weak.get())
                home->homeArrived(reply);
        },
        [weak = m_weakFactory.weakPtr()](const platform::URLError&) {
            if (PLUserHome* home = weak.get())
                home->m_observer.homeDidFail(std::string(platformServerErrorMessage));
        });
}

void PLUserHome::homeArrived(const JsonValue& reply)
{
    // Returns before a member is touched, so a refusal leaves the earlier payload, count and flags
    // as they were.
    if (!replyStatusIs(reply, "a", 1)) {
        m_observer.homeDidFail(reply.IsObject() ? replyText(reply, "b") : std::string(platformServerErrorMessage));
        return;
    }
    // A deep copy, so nothing kept here depends on the reply's lifetime. `uinfo` below points into
    // m_dic and has to be taken after the copy.
    m_dic.CopyFrom(objectAt(reply, "c"), m_dic.GetAllocator());
    const JsonValue& uinfo = objectAt(m_dic, "uinfo");
    // A missing or negative count becomes 0: 5 stays 5, -2 gives 0.
    m_unread = std::max(0LL, replyStatus(uinfo, "weidu").value_or(0));
    m_isBang = replyFlag(uinfo, "ismobile");
    m_isRz = replyFlag(uinfo, "id_card");
    m_observer.homeDidLoad();
}

// The reference points into m_dic or to the shared empty object; do not keep it across a load,
// which replaces the contents.
const JsonValue& PLUserHome::user() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return objectAt(m_dic, "uinfo");
}

std::string PLUserHome::userText(const char* key) const
{
    return replyTextOrEmpty(user(), key);
}

std::string PLUserHome::couponText(const char* key) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return replyTextOrEmpty(objectAt(m_dic, "coupon"), key);
}

void PLUserHome::messageRead()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Stops at zero, so a surplus call cannot make the count negative.
    if (m_unread > 0)
        --m_unread;
}

bool PLUserHome::isAutoLogin() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return !ShareVale::sharedInstance().isNotAutoLogin();
}

void PLUserHome::setAutoLogin(bool on)
{
    VOREL_ASSERT_MAIN_THREAD();
    // ShareVale stores the opposite sense: switching on stores false.
    ShareVale::sharedInstance().setIsNotAutoLogin(!on);
}

bool PLUserHome::isHelperShown() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return !ShareVale::sharedInstance().isHideSuspend();
}

void PLUserHome::hideHelper()
{
    VOREL_ASSERT_MAIN_THREAD();
    ShareVale::sharedInstance().setIsHideSuspend(true);
}

std::string PLUserHome::titleLevelsAddress() const
{
    VOREL_ASSERT_MAIN_THREAD();
    // Joined without a separator, so baseURL has to bring its own final slash.
    return PLSdkContext::current().settings().baseURL + "Agreement/tx";
}

std::string PLUserHome::chatAddress() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return PLSdkContext::current().settings().chatAddress;
}

std::string PLUserHome::realNameDetailsAddress() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return PLSdkContext::current().settings().baseURL + "Agreement/Information2";
}

void PLUserHome::logout() const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_logoutBlock)
        m_logoutBlock();
}

} // namespace vorel

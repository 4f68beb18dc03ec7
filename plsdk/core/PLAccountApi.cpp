/*
 * Carries the player's account calls to the platform: logins, registration, codes, identity check,
 * notices, role data, logout and the online-time report. Each call fills a Parameters object from
 * its arguments and the shared ShareVale store, posts it, and turns the reply's status field into
 * a success or failure callback. Shared helpers do this for most calls, and the login helper also
 * writes the token and box address back to the store. Key letters belong to their endpoint: "b" is
 * the password in a login but the phone type in a logout.
 */
#include "plsdk/core/PLAccountApi.h"

#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "rt2/base/Log.h"

#include <optional>

namespace vorel {

PLAccountApi::Parameters::Parameters()
{
    // A new document is null, and AddMember needs an object.
    m_document.SetObject();
}

PLAccountApi::Parameters& PLAccountApi::Parameters::add(const char* key, const std::optional<std::string>& value)
{
    // With a missing value this binds to a temporary, which the reference keeps alive until the
    // method returns. The server therefore gets "" for the key rather than no key.
    const std::string& text = value ? *value : std::string();
    // The text is copied into the document but the key is only referenced, so keys must outlive
    // it; the callers here pass literals. Adding a key twice would write it twice.
    m_document.AddMember(rapidjson::StringRef(key),
        JsonValue(text.data(), rapidjson::SizeType(text.size()), m_document.GetAllocator()), m_document.GetAllocator());
    return *this;
}

namespace {

using Parameters = PLAccountApi::Parameters;

ShareVale& store()
{
    return ShareVale::sharedInstance();
}

std::string advertisingId()
{
    return PLSdkContext::current().advertisingIdentifierManager().advertisingIdentifier();
}

// Posts scrambled; a reply that is not a dictionary counts as a failed transfer.
void postScrambled(const char* path, const Parameters& parameters, std::function<void(const JsonValue&)> replied,
    std::function<void()> failed)
{
    // The request body is built before this call returns, so the caller's Parameters may be a
    // local. `failed` may be empty, but `replied` is called untested and must be given.
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        path, parameters.document(),
        [replied, failed](const JsonValue& reply) {
            // The callers look up members by key, so another kind of value is stopped here, once
            // for all of them.
            if (!reply.IsObject()) {
                log(LogLevel::Warning, "Platform reply is not a dictionary");
                if (failed)
                    failed();
                return;
            }
            replied(reply);
        },
        [failed](const platform::URLError&) {
            if (failed)
                failed();
        });
}

// Posts scrambled: a reply whose "z" is 1 becomes a `Result` for `success`;
// another fails with its `messageKey`, no reply with "服务器错误".
template <typename Result>
void postForResult(const char* path, const Parameters& parameters, const char* messageKey,
    std::function<void(const Result&)> success, PLAccountApi::Failed failed)
{
    // `messageKey` is kept as a bare pointer until the reply arrives, so it must be a literal or
    // live as long.
    postScrambled(
        path, parameters,
        [messageKey, success, failed](const JsonValue& reply) {
            // The endpoints put the reason for a refusal under different keys: registration reads
            // it from "d", the identity check from "b".
            if (!replyStatusIs(reply, "z", 1)) {
                if (failed)
                    failed(replyTextOrEmpty(reply, messageKey));
                return;
            }
            if (success)
                success(*Result::responseWithDic(reply));
        },
        [failed] {
            if (failed)
                failed(platformServerErrorMessage);
        });
}

// Whether a successful login reply has what one has: an account name of a
// name's length and a session.
bool isLoginReply(const JsonValue& reply)
{
    const std::string account = replyTextOrEmpty(reply, "b");
    // The length is counted in UTF-8 bytes, so a name in Chinese reaches the limit with about a
    // third as many characters as an ASCII one.
    return !account.empty() && account.size() <= PLAccountApi::maxAccountNameBytes
        && !replyTextOrEmpty(reply, "sid").empty();
}

void login(const char* path, const Parameters& parameters, bool keepToken, PLAccountApi::LoginSuccess success,
    PLAccountApi::FailedWithCode failed)
{
    // The checks run from status to account and session to token, and the store is written only
    // after the first two pass. An early failure thus leaves the values of the previous login in
    // place.
    postScrambled(
        path, parameters,
        [keepToken, success, failed](const JsonValue& reply) {
            if (!replyStatusIs(reply, "z", 1)) {
                // A refusal passes on the server's own text and its status as the code. The
                // failures further down have no such pair and use the platform's constants.
                if (failed)
                    failed(replyTextOrEmpty(reply, "x"), replyTextOrEmpty(reply, "z"));
                return;
            }
            // A status of 1 alone is not a login: the reply of another request
            // (a logout's {"z":1,"b":"退出成功"}) would sign the player in as an
            // account named after its message, with no session.
            if (!isLoginReply(reply)) {
                log(LogLevel::Warning, "Platform login reply without an account and a session");
                if (failed)
                    failed(platformServerErrorMessage, platformServerErrorCode);
                return;
            }
            // Without `keepToken` the store is not touched here. With it, a token that cannot be
            // kept fails the whole login, even though the server accepted it, and the box address
            // stays as it was.
            if (keepToken && !store().keepLoginToken(replyText(reply, "tk")).ok()) {
                if (failed)
                    failed(PLAccountApi::keepFailedMessage, platformServerErrorCode);
                return;
            }
            // This comes before the success callback, so code run from there already finds the new
            // address.
            store().setIosWapBoxUrl(replyText(reply, "url"));
            if (success)
                success(*LoginResult::responseWithDic(reply));
        },
        [failed] {
            if (failed)
                failed(platformServerErrorMessage, platformServerErrorCode);
        });
}

} // namespace

void PLAccountApi::LonginWithUsernamePassWorldSuccessFailed(
    const std::string& userName, const std::string& passWord, LoginSuccess success, FailedWithCode failed)
{
    ShareVale& values = store();
    Parameters parameters;
    parameters.add("z", userName)
        .add("b", passWord)
        .add("c", values.phoneType())
        .add("d", values.gameID())
        .add("e", advertisingId())
        .add("f", values.chanelid())
        .add("x", values.appID());
    // The password login passes false, so a token in its reply is not kept.
    login("login/dologin", parameters, false, std::move(success), std::move(failed));
}

void PLAccountApi::doPhoneYzmLoginWithNumberCodeSuccessFailed(
    const std::string& number, const std::string& code, LoginSuccess success, FailedWithCode failed)
{
    ShareVale& values = store();
    Parameters parameters;
    parameters.add("z", number)
        .add("c", values.phoneType())
        .add("d", values.gameID())
        .add("e", advertisingId())
        .add("f", values.chanelid())
        .add("x", values.appID())
        .add("h", values.version())
        .add("i", code);
    // The login by phone number and code passes true: it succeeds only once the reply's token has
    // been stored.
    login("Login/telregister", parameters, true, std::move(success), std::move(failed));
}

void PLAccountApi::registerNewWithUsernamePassWorldSuccessFailed(
    const std::string& userName, const std::string& passWord, RegisterSuccess success, Failed failed)
{
    ShareVale& values = store();
    Parameters parameters;
    parameters.add("z", userName)
        .add("b", passWord)
        .add("c", values.phoneType())
        .add("d", values.gameID())
        .add("e", advertisingId())
        .add("f", values.chanelid())
        .add("x", values.appID())
        .add("h", values.version());
    // Registration ends with its result alone. It does not go through login(), so no token or box
    // address is stored here.
    postForResult<RegisterResult>("login/register", parameters, "d", std::move(success), std::move(failed));
}

void PLAccountApi::getSdkCodeWithNumberNameTypeSuccessFailed(
    const std::string& number, const std::string& name, const std::string& type, CodeSuccess success, Failed failed)
{
    Parameters parameters;
    parameters.add("sj", number).add("username", name).add("type", type);
    // This call goes through the other client and so misses postScrambled's test for a dictionary.
    // That is why the refusal below checks IsObject before it reads the message.
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        "Sdkhome/yzm", parameters.document(),
        [success, failed](const JsonValue& reply) {
            if (!replyStatusIs(reply, "a", 1)) {
                if (failed)
                    failed(reply.IsObject() ? replyTextOrEmpty(reply, "b") : platformServerErrorMessage);
                return;
            }
            PLBaseResponse response;
            // The success text is a constant; nothing from the reply is passed on.
            response.mesage = codeSentMessage;
            if (success)
                success(response);
        },
        [failed](const platform::URLError&) {
            if (failed)
                failed(platformServerErrorMessage);
        });
}

void PLAccountApi::postRealNameToServerWithRealNameUserNumberSuccessFailed(
    const std::string& realName, const std::string& userNumber, RealNameSuccess success, Failed failed)
{
    ShareVale& values = store();
    Parameters parameters;
    // The account and game come from the store, not the caller, so the name must be stored before
    // the check is sent.
    parameters.add("r", realName).add("id", userNumber).add("i", values.userName()).add("g", values.gameID());
    postForResult<rzResult>("login/idcheck", parameters, "b", std::move(success), std::move(failed));
}

void PLAccountApi::GetNoticeWithSuccessFailed(NoticeSuccess success, FailedWithCode failed)
{
    ShareVale& values = store();
    Parameters parameters;
    parameters.add("z", values.userName()).add("b", values.chanelid()).add("c", values.gameID());
    postScrambled(
        "Sdkmsg/getmsg", parameters,
        [success, failed](const JsonValue& reply) {
            if (!replyStatusIs(reply, "code", 1)) {
                // A refusal pairs a fixed text with the server's code, unlike a login, which
                // passes on the server's text as well.
                if (failed)
                    failed(noticeFailedMessage, replyTextOrEmpty(reply, "code"));
                return;
            }
            if (success)
                success(*GetNotice::responseWithDic(reply));
        },
        [failed] {
            if (failed)
                failed(platformServerErrorMessage, platformServerErrorCode);
        });
}

void PLAccountApi::SetRoleInfoWithInfoDicSuccessFailed(const JsonValue& info, RoleSuccess success, Failed failed)
{
    ShareVale& values = store();
    Parameters parameters;
    // A value that is nullopt goes out as "" through add, so each call sends the same ten keys
    // whatever `info` holds.
    parameters.add("z", values.userName())
        .add("b", values.gameID())
        .add("c", replyText(info, "roleId"))
        .add("d", replyText(info, "roleName"))
        .add("e", replyText(info, "roleLevel"))
        .add("f", replyText(info, "zoneId"))
        .add("x", replyText(info, "zoneName"))
        .add("h", replyText(info, "ext"))
        .add("i", values.appID())
        .add("xh", values.subUserName());
    postScrambled(
        "User/setRole", parameters,
        [success, failed](const JsonValue& reply) {
            if (!replyStatusIs(reply, "code", 1)) {
                // The server's reason is not passed on; the caller gets the same fixed text for
                // any status other than 1.
                if (failed)
                    failed(roleFailedMessage);
                return;
            }
            if (success)
                success();
        },
        [failed] {
            if (failed)
                failed(platformServerErrorMessage);
        });
}

void PLAccountApi::LonginOutSendToService()
{
    ShareVale& values = store();
    Parameters parameters;
    parameters.add("z", values.userName())
        .add("b", values.phoneType())
        .add("c", values.gameID())
        .add("e", values.chanelid())
        .add("f", values.appID())
        .add("h", values.version())
        .add("d", advertisingId());
    // The stored name is cleared only when a decoded reply arrives, whatever its status; after a
    // failed request it stays. The parameters have read the name by then. A null failure callback
    // is allowed, as the client tests it before the call.
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        "login/logout", parameters.document(), [](const JsonValue&) { store().setUserName(std::string()); }, nullptr);
}

void PLAccountApi::doUploadUserOlineTimeBlock(StopBlock block)
{
    ShareVale& values = store();
    Parameters parameters;
    parameters.add("n", values.userName()).add("g", values.gameID());
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        "login/setTime", parameters.document(),
        [block](const JsonValue& reply) {
            log(LogLevel::Info, "心跳返回 = %s", toJsonText(reply).c_str());
            // Only status -2 calls the block, with the text of "b"; other replies are just logged.
            // A failed request never reaches it, so a lost connection does not stop the player.
            // One call sends one report, and repeating it is up to the caller.
            if (replyStatusIs(reply, "z", -2) && block)
                block(replyTextOrEmpty(reply, "b"));
        },
        nullptr);
}

} // namespace vorel

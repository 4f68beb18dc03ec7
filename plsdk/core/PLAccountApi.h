// PLAccountApi: the request builders of every account operation: password
// and phone login, registration, SMS codes, the real-name check, the login
// notice, role reports, logout and the online-time heartbeat. Each fills its
// keys from its arguments and ShareVale, posts them through NetWorkManager
// (scrambled) or TSQZamNetTool (form), reads the reply's status by its
// integer value and calls exactly one of its callbacks, on the SDK's main
// queue. A refusal passes the server's message (and code, as the reply gives
// it); a transfer that fails, a reply that is not a dictionary or does not
// decode, or a status outside 2xx passes "服务器错误" (with "501" where a code
// goes). Passwords, codes and ID numbers are never logged.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "plsdk/core/AccountResponses.h"
#include "rt2/base/Json.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vorel {

struct PLAccountApi {
    using LoginSuccess = std::function<void(const LoginResult&)>;
    using RegisterSuccess = std::function<void(const RegisterResult&)>;
    using CodeSuccess = std::function<void(const PLBaseResponse&)>;
    using RealNameSuccess = std::function<void(const rzResult&)>;
    using NoticeSuccess = std::function<void(const GetNotice&)>;
    using RoleSuccess = std::function<void()>;
    using FailedWithCode = std::function<void(const std::string& message, const std::string& code)>;
    using Failed = std::function<void(const std::string& message)>;
    using StopBlock = std::function<void(const std::string& message)>;

    // A request's parameters: every value a string, a missing one "". The
    // key must outlive the parameters (a literal).
    class Parameters {
    public:
        Parameters();
        Parameters& add(const char* key, const std::optional<std::string>& value);
        const JsonDocument& document() const { return m_document; }

    private:
        JsonDocument m_document;
    };

    // "login/dologin". Only a reply with status 1, an account name ("b", at
    // most maxAccountNameBytes) and a session id ("sid") is a login; a status of 1 without them (another
    // request's reply) fails as a bad reply ("服务器错误", "501"). Success
    // keeps the reply's "url" as the box address (none clears it).
    static void LonginWithUsernamePassWorldSuccessFailed(
        const std::string& userName, const std::string& passWord, LoginSuccess success, FailedWithCode failed);
    // "Login/telregister", read as a password login. Success keeps "tk" as
    // the login token (a token the keychain refuses fails the login with
    // keepFailedMessage) and "url" as the box address.
    static void doPhoneYzmLoginWithNumberCodeSuccessFailed(
        const std::string& number, const std::string& code, LoginSuccess success, FailedWithCode failed);
    // "login/register".
    static void registerNewWithUsernamePassWorldSuccessFailed(
        const std::string& userName, const std::string& passWord, RegisterSuccess success, Failed failed);
    // "Sdkhome/yzm" (form): "sj" number, "username" name, "type" code type.
    // Success passes a response whose mesage is "验证码已发送".
    static void getSdkCodeWithNumberNameTypeSuccessFailed(const std::string& number, const std::string& name,
        const std::string& type, CodeSuccess success, Failed failed);
    // "login/idcheck".
    static void postRealNameToServerWithRealNameUserNumberSuccessFailed(
        const std::string& realName, const std::string& userNumber, RealNameSuccess success, Failed failed);
    // "Sdkmsg/getmsg". A refusal passes "获取失败" with the reply's "code".
    static void GetNoticeWithSuccessFailed(NoticeSuccess success, FailedWithCode failed);
    // "User/setRole" with "roleId", "roleName", "roleLevel", "zoneId",
    // "zoneName" and "ext" of `info`. A refusal passes "信息错误".
    static void SetRoleInfoWithInfoDicSuccessFailed(const JsonValue& info, RoleSuccess success, Failed failed);
    // "login/logout": any decoded reply empties the kept account name; a
    // failed transfer leaves it.
    static void LonginOutSendToService();
    // "login/setTime": logs the reply; "z" -2 calls `block` with "b".
    static void doUploadUserOlineTimeBlock(StopBlock block);

    static constexpr const char* codeSentMessage = "验证码已发送";
    static constexpr const char* noticeFailedMessage = "获取失败";
    static constexpr const char* roleFailedMessage = "信息错误";
    // The longest account name a login reply may give (it is shown on
    // screens and sent with every request).
    static constexpr size_t maxAccountNameBytes = 256;
    // A login whose session the keychain refuses to keep.
    static constexpr const char* keepFailedMessage = "登录信息保存失败";
};

} // namespace vorel

/*
 * Sends password, phone-code and registration requests and turns their replies into stored account
 * state and calls to the observer and the game. Both kinds of login meet in loginSucceeded(),
 * which stores the secrets first, then the account, then tells the observer; failed logins and
 * registrations go through fail(). A registration only remembers its credentials until
 * logInWithNewAccount() sends them as a password login. The game's success callback runs later,
 * from succeed(). Replies reach this object through weak pointers, so one that arrives after its
 * destruction is dropped.
 */
#include "plsdk/core/PLSignIn.h"

#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLBaseResponse.h"
#include "plsdk/core/ShareVale.h"
#include "rt2/base/MainThread.h"

#include <cstdlib>

namespace vorel {

namespace {

// Whether two notice ids differ in value: as integers when both are, else as texts.
bool differsInValue(const std::string& id, const std::optional<std::string>& kept)
{
    // With no id kept yet, whatever the server sends counts as new.
    if (!kept)
        return true;
    char* idEnd = nullptr;
    char* keptEnd = nullptr;
    const long long idValue = std::strtoll(id.c_str(), &idEnd, 10);
    const long long keptValue = std::strtoll(kept->c_str(), &keptEnd, 10);
    // Both end pointers must rest on the terminator, so the whole text was a number: "007" and "7"
    // are equal, while "7" and "7a" are compared as texts. The empty checks matter because strtoll
    // reads "" as 0 and also stops at its terminator, which would make "" equal to "0".
    if (!id.empty() && !kept->empty() && *idEnd == 0 && *keptEnd == 0)
        return idValue != keptValue;
    return id != *kept;
}

} // namespace

PLSignIn::PLSignIn(Observer& observer, SuccessBlock success, FailedBlock failed)
    : m_observer(observer)
    , m_successBlock(std::move(success))
    , m_failedBlock(std::move(failed))
{
}

bool PLSignIn::canLogInAutomatically() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const ShareVale& values = ShareVale::sharedInstance();
    // Style 1 is what loginSucceeded() stores, for password and phone-code logins alike.
    return values.loginStyle() == 1 && !values.isNotAutoLogin();
}

void PLSignIn::logInAutomatically()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The password comes from the keychain only.
    const ShareVale& values = ShareVale::sharedInstance();
    pwdLoginWithNamePwd(values.userName().value_or(std::string()), values.passWord().value_or(std::string()));
}

void PLSignIn::pwdLoginWithNamePwd(const std::string& name, const std::string& pwd)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The success callback carries its own copy of the password, because the reply may omit it and
    // the caller's string may be gone by then.
    PLAccountApi::LonginWithUsernamePassWorldSuccessFailed(
        name, pwd,
        [weak = m_weakFactory.weakPtr(), pwd](const LoginResult& result) {
            if (PLSignIn* self = weak.get())
                self->loginSucceeded(result, pwd);
        },
        [weak = m_weakFactory.weakPtr()](const std::string& message, const std::string& code) {
            if (PLSignIn* self = weak.get())
                self->fail(message, code);
        });
}

void PLSignIn::phoneLoginWithNumberCode(const std::string& number, const std::string& code)
{
    VOREL_ASSERT_MAIN_THREAD();
    PLAccountApi::doPhoneYzmLoginWithNumberCodeSuccessFailed(
        number, code,
        [weak = m_weakFactory.weakPtr()](const LoginResult& result) {
            // A phone login has no typed password, so the one stored is whatever the reply
            // carries, possibly empty.
            if (PLSignIn* self = weak.get())
                self->loginSucceeded(result, std::string());
        },
        [weak = m_weakFactory.weakPtr()](const std::string& message, const std::string& code) {
            if (PLSignIn* self = weak.get())
                self->fail(message, code);
        });
}

void PLSignIn::doRegisterWithNamePwd(const std::string& name, const std::string& pwd)
{
    VOREL_ASSERT_MAIN_THREAD();
    PLAccountApi::registerNewWithUsernamePassWorldSuccessFailed(
        name, pwd,
        [weak = m_weakFactory.weakPtr(), name, pwd](const RegisterResult&) {
            PLSignIn* self = weak.get();
            if (!self)
                return;
            // Kept before the observer is told, since accountDidRegister() may call
            // logInWithNewAccount() at once and that reads both members.
            self->m_name = name;
            self->m_pwd = pwd;
            self->m_observer.accountDidRegister();
        },
        [weak = m_weakFactory.weakPtr()](const std::string& message) {
            // The registration's failure callback brings no code of its own, so the game gets this
            // fixed one.
            if (PLSignIn* self = weak.get())
                self->fail(message, "-8");
        });
}

void PLSignIn::logInWithNewAccount()
{
    VOREL_ASSERT_MAIN_THREAD();
    pwdLoginWithNamePwd(m_name, m_pwd);
}

void PLSignIn::loginSucceeded(const LoginResult& result, const std::string& typedPassword)
{
    ShareVale& values = ShareVale::sharedInstance();
    // A reply without the password keeps the one the player typed, so the
    // next automatic login still has one. The secrets go first and together:
    // a login whose session cannot be kept (one too large for the keychain)
    // fails with nothing stored, rather than signing in with a session that
    // the next start cannot read.
    if (!values.keepPassWordAndSid(result.urserPwd.empty() ? typedPassword : result.urserPwd, result.sid).ok()) {
        // Leaving here keeps the stored user name, the login style and m_loginData as they were
        // before this login.
        fail(PLAccountApi::keepFailedMessage, platformServerErrorCode);
        return;
    }
    values.setUserName(result.userName);
    values.setIsRz(result.isck);
    values.setLoginStyle(1);
    // The reply is copied, as it is only lent for the call, and set before the observer runs so
    // that loginData() and needsRealName() already answer for this login.
    m_loginData = std::make_shared<LoginResult>(result);
    m_observer.signInDidSucceed();
}

void PLSignIn::fail(const std::string& message, const std::string& code)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_observer.signInDidFail(message);
    // The game may have given no callback, and calling an empty std::function throws.
    if (m_failedBlock)
        m_failedBlock(message, code);
}

void PLSignIn::loadNotice()
{
    VOREL_ASSERT_MAIN_THREAD();
    PLAccountApi::GetNoticeWithSuccessFailed(
        [weak = m_weakFactory.weakPtr()](const GetNotice& notice) {
            PLSignIn* self = weak.get();
            if (!self)
                return;
            ShareVale& values = ShareVale::sharedInstance();
            // Status "1" makes a notice due even if its id was shown before. Otherwise the id
            // decides: with "12" kept, a notice "12" is not due and "13" is.
            const bool due = notice.status == "1" || differsInValue(notice.noticeId, values.noticeId());
            if (!due || notice.content.empty()) {
                // The id is not stored on this path, so a notice that came without text is still
                // due once the same id arrives with some.
                self->m_observer.noticeDidArrive(std::nullopt);
                return;
            }
            values.setNoticeId(notice.noticeId);
            self->m_observer.noticeDidArrive(notice.content);
        },
        [weak = m_weakFactory.weakPtr()](const std::string&, const std::string&) {
            if (PLSignIn* self = weak.get())
                self->m_observer.noticeDidFail();
        });
}

void PLSignIn::chooseSubAccount(const PLSubViewModel& model)
{
    VOREL_ASSERT_MAIN_THREAD();
    ShareVale::sharedInstance().setSubUserName(model.username);
}

void PLSignIn::succeed(const std::string& loginTime, const std::string& userName, const std::string& sign,
    const std::shared_ptr<LoginResult>& loginData)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Without login data the status is empty, and that empty text is both stored and passed to the
    // game. It replaces the value that loginSucceeded() stored from the reply's isck.
    const std::string rzStatus = loginData ? loginData->rzStatus : std::string();
    ShareVale::sharedInstance().setIsRz(rzStatus);
    if (m_successBlock)
        m_successBlock(loginTime, userName, sign, rzStatus);
}

} // namespace vorel

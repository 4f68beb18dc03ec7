// PLSignIn: the sign-in flow without views: the password, phone-code and
// registration requests, the checks of their replies, what a login keeps
// (the secrets in the keychain, the account and its state in the defaults),
// the login notice's due check, and the outcome the game hears: the success
// callback once the player chose a sub-account, or the failed callback for
// each request that failed. The sign-in screen observes it and only shows.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "plsdk/core/AccountResponses.h"
#include "plsdk/core/PLSubView.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

class PLSignIn {
public:
    using SuccessBlock = std::function<void(const std::string& loginTime, const std::string& userName,
        const std::string& sign, const std::string& rzStatus)>;
    using FailedBlock = std::function<void(const std::string& message, const std::string& code)>;

    // What the sign-in screen is told.
    class Observer {
    public:
        // A login was kept: loginData() holds its reply.
        virtual void signInDidSucceed() = 0;
        // A request failed with `message`; the game hears it next.
        virtual void signInDidFail(const std::string& message) = 0;
        // A new account was registered; logInWithNewAccount() signs it in.
        virtual void accountDidRegister() = 0;
        // The notice's reply: its text when it is due, else nullopt.
        virtual void noticeDidArrive(const std::optional<std::string>& dueContent) = 0;
        virtual void noticeDidFail() = 0;

    protected:
        ~Observer() = default;
    };

    PLSignIn(Observer& observer, SuccessBlock success, FailedBlock failed);
    PLSignIn(const PLSignIn&) = delete;
    PLSignIn& operator=(const PLSignIn&) = delete;

    // Whether the last login asked for automatic ones (a password login the
    // player did not switch off); logInAutomatically() then signs in with the
    // kept account and the keychain's password.
    bool canLogInAutomatically() const;
    void logInAutomatically();

    void pwdLoginWithNamePwd(const std::string& name, const std::string& pwd);
    void phoneLoginWithNumberCode(const std::string& number, const std::string& code);
    void doRegisterWithNamePwd(const std::string& name, const std::string& pwd);
    // Signs in the account registered last.
    void logInWithNewAccount();

    // The reply of the last kept login; null before.
    const std::shared_ptr<LoginResult>& loginData() const { return m_loginData; }
    // The login asks for the real-name form before the notice.
    bool needsRealName() const { return m_loginData && m_loginData->rz == "1"; }

    // Asks for the login notice; a notice is due when the server insists or
    // when it is not the one shown last (whose id is then kept).
    void loadNotice();

    // The player chose `model` among the sub-accounts: it is kept.
    void chooseSubAccount(const PLSubViewModel& model);
    // The outcome: the real-name state is kept and the game hears the login.
    void succeed(const std::string& loginTime, const std::string& userName, const std::string& sign,
        const std::shared_ptr<LoginResult>& loginData);
    // What the game hears of a failure, also after the sign-in (the heartbeat's).
    const FailedBlock& failedBlock() const { return m_failedBlock; }
    // Tells the game that a step failed.
    void fail(const std::string& message, const std::string& code);

private:
    void loginSucceeded(const LoginResult& result, const std::string& typedPassword);

    Observer& m_observer;
    SuccessBlock m_successBlock;
    FailedBlock m_failedBlock;
    std::shared_ptr<LoginResult> m_loginData;
    // The account registered last, until it signs in.
    std::string m_name;
    std::string m_pwd;
    WeakPtrFactory<PLSignIn> m_weakFactory { *this };
};

} // namespace vorel

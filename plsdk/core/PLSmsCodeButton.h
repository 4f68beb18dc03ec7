// PLSmsCodeButton: the SMS-code button every code dialog shares. A tap asks
// the account API for a code (the button stays enabled while it is under
// way, so two quick taps send two requests); success toasts the reply's
// message over the dialog and counts down 30 seconds on the button
// ("剩余%d秒", disabled) until it reads "重新获取" and is enabled again;
// failure toasts the message and leaves it enabled as "获取验证码". The
// count-down belongs to the button and runs on while the dialog is hidden.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"

#include <memory>
#include <string>

namespace vorel {

class PLSmsCodeButton : public UIButton {
public:
    static constexpr int countDownSeconds = 30;
    static constexpr const char* normalTitle = "获取验证码";
    static constexpr const char* againTitle = "重新获取";
    // The code types of the SDK's dialogs, and what each sends: bind phone
    // and reset password and phone login the entered phone with no name,
    // unbind phone no number and the account name.
    static constexpr const char* bindPhoneType = "4";
    static constexpr const char* resetPasswordType = "5";
    static constexpr const char* unbindPhoneType = "7";
    static constexpr const char* phoneLoginType = "8";

    explicit PLSmsCodeButton(CGRect frame = {});
    ~PLSmsCodeButton() override;

    // Requests a code of `type` for `number` and `name`; the toasts go over `dialog`.
    void requestCode(UIView& dialog, const std::string& number, const std::string& name, const std::string& type);
    // Disables the button and counts down `seconds`, one title a second.
    void startCountDown(int seconds);
    bool isCountingDown() const { return m_timer != nullptr; }

private:
    void tick();

    std::unique_ptr<RunLoop::Timer> m_timer;
    int m_secondsLeft { 0 };
};

} // namespace vorel

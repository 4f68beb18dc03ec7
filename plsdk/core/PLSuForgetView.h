// PLSuForgetView: the reset-password dialog, from the SDK bundle's layout
// file "PLSuForgetView.json". The player enters the phone bound to the
// account, a new password and an SMS code (type "5", PLSmsCodeButton); the
// fields are checked in order (11-character phone, password of at least 6,
// a code) with a toast over the dialog for the first that fails, and the
// reset goes to "Sdkhome/forgetpassword". The server's message is toasted in
// every case; a success closes the dialog half a second later. The new
// password is neither kept nor logged, and the signed-in account stays.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UILayoutConnections.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIView.h"
#include "plsdk/core/PLSmsCodeButton.h"

#include <memory>
#include <string>

namespace vorel {

class UIButton;

class PLSuForgetView : public UIView, public UITextFieldDelegate, public UILayoutOwner {
public:
    const UILayoutConnectionTable& layoutConnections() const override;
    static constexpr double closeDelay = 0.5;

    // The dialog from its layout file, kept with the views of the file; null
    // (logged, with `error`) when the file does not load or lacks an outlet.
    static std::shared_ptr<PLSuForgetView> viewFromXib(std::string& error);

    UITextField* numF() const { return m_numF; }
    UITextField* pwdF() const { return m_pwdF; }
    UITextField* codeF() const { return m_codeF; }
    PLSmsCodeButton* codeButton() const { return m_codeButton; }
    bool isShowCover() const { return m_isShowCover; }
    void setIsShowCover(bool cover) { m_isShowCover = cover; }

    void doSendCode(UIButton& button);
    void doCommit();
    void showPwdOrHide(UIButton& button);
    void doClose();
    // The fields' check; the first failure is toasted over the dialog.
    bool isOK();

    bool textFieldShouldReturn(UITextField& field) override;
    void touchesBegan(const std::vector<UITouch>& touches) override;

private:
    void toast(const std::optional<std::string>& text);

    UITextField* m_numF { nullptr };
    UITextField* m_pwdF { nullptr };
    UITextField* m_codeF { nullptr };
    PLSmsCodeButton* m_codeButton { nullptr };
    bool m_isShowCover { false };
    std::unique_ptr<RunLoop::Timer> m_closeTimer;
};

} // namespace vorel

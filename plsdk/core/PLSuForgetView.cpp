/*
 * Runs the reset-password form: it checks the three fields, posts them and closes itself after a
 * success. The layout file binds the fields and buttons through layoutConnections(), so the
 * outlets are null until viewFromXib() has loaded it. doCommit() sends nothing unless isOK()
 * passes, and its reply callbacks check a weak pointer before they touch the dialog. doClose()
 * serves both the close button and the timer that follows a successful reset.
 */
#include "plsdk/core/PLSuForgetView.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayout.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLBaseResponse.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PLSmsCodeButton.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/Log.h"
#include "rt2/base/Wtf8.h"

namespace vorel {

std::shared_ptr<PLSuForgetView> PLSuForgetView::viewFromXib(std::string& error)
{
    auto dialog = ViewFromXib::loadView<PLSuForgetView>("PLSuForgetView", error);
    if (!dialog)
        return nullptr;
    // The dialog has to be each field's delegate for the Return key to reach
    // textFieldShouldReturn().
    for (UITextField* field : { dialog->m_numF, dialog->m_pwdF, dialog->m_codeF })
        field->setDelegate(dialog.get());
    return dialog;
}

const UILayoutConnectionTable& PLSuForgetView::layoutConnections() const
{
    using Dialog = PLSuForgetView;
    // The names on the left must match those in the layout file; the table is built once and
    // shared by all dialogs of this class.
    static const UILayoutConnections<Dialog> table { { { "numF", &Dialog::m_numF }, { "pwdF", &Dialog::m_pwdF },
                                                         { "codeF", &Dialog::m_codeF },
                                                         { "codeBtn", &Dialog::m_codeButton } },
        { { "doSendCode:", &Dialog::doSendCode }, { "doCommit", &Dialog::doCommit },
            { "showPwdOrHide:", &Dialog::showPwdOrHide }, { "doClose", &Dialog::doClose } } };
    return table;
}

void PLSuForgetView::toast(const std::optional<std::string>& text)
{
    TSQMessage::showMessageWithSuperView(text, *this, PLSdkContext::current().runLoop());
}

void PLSuForgetView::doSendCode(UIButton&)
{
    m_codeButton->requestCode(*this, m_numF->text(), std::string(), PLSmsCodeButton::resetPasswordType);
}

bool PLSuForgetView::isOK()
{
    // Lengths count UTF-16 units, as the system counts what the player typed.
    if (utf16LengthOfWtf8(m_numF->text()) != 11) {
        toast(std::string("请输入正确的手机号"));
        return false;
    }
    // Exactly 6 units pass and 5 fail. A character outside the basic plane counts as two, so three
    // emoji make 6.
    if (utf16LengthOfWtf8(m_pwdF->text()) < 6) {
        toast(std::string("密码不少于6位"));
        return false;
    }
    if (m_codeF->text().empty()) {
        toast(std::string("请输入验证码"));
        return false;
    }
    return true;
}

void PLSuForgetView::doCommit()
{
    if (!isOK())
        return;
    PLAccountApi::Parameters parameters;
    parameters.add("phone", m_numF->text()).add("yzm", m_codeF->text()).add("password", m_pwdF->text());
    const WeakPtr<UIView> alive = weakPtr();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        "Sdkhome/forgetpassword", parameters.document(),
        [this, alive](const JsonValue& reply) {
            if (!alive)
                return;
            // The status and message are looked up as members, which needs an object; another kind
            // of JSON gets the general server error.
            if (!reply.IsObject()) {
                toast(std::string(platformServerErrorMessage));
                return;
            }
            toast(replyText(reply, "b"));
            if (!replyStatusIs(reply, "a", 1))
                return;
            // The message was just put over this dialog, so closing at once would take it off the
            // screen too. The timer runs once, and the member keeps it alive until then.
            m_closeTimer = PLSdkContext::current().runLoop().scheduleTimer(closeDelay, 0, [this] {
                m_closeTimer.reset();
                doClose();
            });
        },
        [this, alive](const platform::URLError&) {
            if (alive)
                toast(std::string(platformServerErrorMessage));
        });
}

void PLSuForgetView::showPwdOrHide(UIButton& button)
{
    button.setSelected(!button.isSelected());
    // The button was toggled on the line before, so selected means the password is readable: a
    // first tap selects it and turns secure entry off.
    m_pwdF->setSecureTextEntry(!button.isSelected());
}

void PLSuForgetView::doClose()
{
    // Emptying the fields keeps the password and code from showing again if the same dialog is
    // reopened.
    for (UITextField* field : { m_numF, m_pwdF, m_codeF }) {
        field->resignFirstResponder();
        field->setText("");
    }
    // With a cover, the dialog's parent goes first, while superview() can still find it; the
    // dialog is then detached from that parent as well.
    if (m_isShowCover && superview())
        superview()->removeFromSuperview();
    removeFromSuperview();
}

bool PLSuForgetView::textFieldShouldReturn(UITextField& field)
{
    field.resignFirstResponder();
    // Return walks from phone to password to code; after the code field nothing takes the focus.
    if (&field == m_numF)
        m_pwdF->becomeFirstResponder();
    else if (&field == m_pwdF)
        m_codeF->becomeFirstResponder();
    return true;
}

void PLSuForgetView::touchesBegan(const std::vector<UITouch>&)
{
    for (UITextField* field : { m_numF, m_pwdF, m_codeF }) {
        // An outlet is null if the layout has not bound it.
        if (field)
            field->resignFirstResponder();
    }
}

} // namespace vorel

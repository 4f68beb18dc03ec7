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

#include <map>

namespace vorel {

// Binds the layout file's outlets and actions to the dialog the file makes.
class PLSuForgetViewWiring final : public UILayoutOwner {
public:
    bool hasOutlet(const std::string& name) const override
    {
        return name == "numF" || name == "pwdF" || name == "codeF" || name == "codeBtn";
    }
    void setOutlet(const std::string& name, UIView& view) override { m_outlets[name] = &view; }
    std::function<void(UIButton&)> action(const std::string& name) override
    {
        auto dialog = m_dialog;
        if (name == "doSendCode:")
            return [dialog](UIButton& button) { (*dialog)->doSendCode(button); };
        if (name == "doCommit")
            return [dialog](UIButton&) { (*dialog)->doCommit(); };
        if (name == "showPwdOrHide:")
            return [dialog](UIButton& button) { (*dialog)->showPwdOrHide(button); };
        if (name == "doClose")
            return [dialog](UIButton&) { (*dialog)->doClose(); };
        return nullptr;
    }

    // Fills the dialog's outlets; false when one is missing or of another class.
    bool wire(PLSuForgetView& view, std::string& error)
    {
        *m_dialog = &view;
        view.m_numF = dynamic_cast<UITextField*>(m_outlets["numF"]);
        view.m_pwdF = dynamic_cast<UITextField*>(m_outlets["pwdF"]);
        view.m_codeF = dynamic_cast<UITextField*>(m_outlets["codeF"]);
        view.m_codeButton = dynamic_cast<PLSmsCodeButton*>(m_outlets["codeBtn"]);
        if (!view.m_numF || !view.m_pwdF || !view.m_codeF || !view.m_codeButton) {
            error = "PLSuForgetView: the layout lacks a field or the code button";
            return false;
        }
        for (UITextField* field : { view.m_numF, view.m_pwdF, view.m_codeF })
            field->setDelegate(&view);
        return true;
    }

private:
    // The actions outlive the wiring; they reach the dialog through this slot.
    std::shared_ptr<PLSuForgetView*> m_dialog { std::make_shared<PLSuForgetView*>(nullptr) };
    std::map<std::string, UIView*> m_outlets;
};

std::shared_ptr<PLSuForgetView> PLSuForgetView::viewFromXib(std::string& error)
{
    PLSuForgetViewWiring wiring;
    std::shared_ptr<UILayout> layout = ViewFromXib::load("PLSuForgetView", &wiring, error);
    if (!layout)
        return nullptr;
    auto* view = dynamic_cast<PLSuForgetView*>(layout->lastTopLevelView());
    if (!view) {
        error = "PLSuForgetView: the layout's last view is no PLSuForgetView";
    } else if (wiring.wire(*view, error)) {
        // The dialog shares the life of the layout that holds its views.
        return std::shared_ptr<PLSuForgetView>(layout, view);
    }
    log(LogLevel::Error, "%s", error.c_str());
    return nullptr;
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
    std::weak_ptr<const void> alive = lifetime();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        "Sdkhome/forgetpassword", parameters.document(),
        [this, alive](const JsonValue& reply) {
            if (alive.expired())
                return;
            if (!reply.IsObject()) {
                toast(std::string(platformServerErrorMessage));
                return;
            }
            toast(replyText(reply, "b"));
            if (!replyStatusIs(reply, "a", 1))
                return;
            m_closeTimer = PLSdkContext::current().runLoop().scheduleTimer(closeDelay, 0, [this] {
                m_closeTimer.reset();
                doClose();
            });
        },
        [this, alive](const platform::URLError&) {
            if (!alive.expired())
                toast(std::string(platformServerErrorMessage));
        });
}

void PLSuForgetView::showPwdOrHide(UIButton& button)
{
    button.setSelected(!button.isSelected());
    m_pwdF->setSecureTextEntry(!button.isSelected());
}

void PLSuForgetView::doClose()
{
    for (UITextField* field : { m_numF, m_pwdF, m_codeF }) {
        field->resignFirstResponder();
        field->setText("");
    }
    if (m_isShowCover && superview())
        superview()->removeFromSuperview();
    removeFromSuperview();
}

bool PLSuForgetView::textFieldShouldReturn(UITextField& field)
{
    field.resignFirstResponder();
    if (&field == m_numF)
        m_pwdF->becomeFirstResponder();
    else if (&field == m_pwdF)
        m_codeF->becomeFirstResponder();
    return true;
}

void PLSuForgetView::touchesBegan(const std::vector<UITouch>&)
{
    for (UITextField* field : { m_numF, m_pwdF, m_codeF }) {
        if (field)
            field->resignFirstResponder();
    }
}

} // namespace vorel

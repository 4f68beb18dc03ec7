/*
 * Runs the phone-unbinding dialog. viewFromXib loads it and makes it the code field's delegate;
 * doGetCode asks for an SMS code, and doCommit posts the typed code with the account's details.
 * Success and the close action both end in doClose, which clears the field and removes the dialog.
 */
#include "plsdk/ucenter/PLSuJieView.h"

#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/ViewFromXib.h"
#include "plsdk/ucenter/PLUcenterNibs.h"

namespace vorel {

std::shared_ptr<PLSuJieView> PLSuJieView::viewFromXib(std::string& error)
{
    PLUcenterNibs::registerClasses();
    auto dialog = ViewFromXib::loadView<PLSuJieView>("PLSuJieView", error);
    // Returns before the code field is touched, so callers must check for null.
    if (!dialog)
        return nullptr;
    dialog->m_codeF->setDelegate(dialog.get());
    return dialog;
}

const UILayoutConnectionTable& PLSuJieView::layoutConnections() const
{
    static const UILayoutConnections<PLSuJieView> table { { { "codeF", &PLSuJieView::m_codeF },
                                                              { "codeBtn", &PLSuJieView::m_codeButton } },
        { { "doGetCode:", &PLSuJieView::doGetCode }, { "doCommit", &PLSuJieView::doCommit },
            { "doClose", &PLSuJieView::doClose } } };
    return table;
}

void PLSuJieView::doGetCode(UIButton&)
{
    // The code goes to the phone bound to the account: no number is sent.
    m_codeButton->requestCode(
        *this, std::string(), ShareVale::sharedInstance().userName().value_or(""), PLSmsCodeButton::unbindPhoneType);
}

void PLSuJieView::doCommit()
{
    // An empty field is answered with a toast and nothing is posted.
    if (m_codeF->text().empty()) {
        toast(std::string("请输入验证码"));
        return;
    }
    m_codeF->resignFirstResponder();
    ShareVale& share = ShareVale::sharedInstance();
    PLAccountApi::Parameters parameters;
    parameters.add("code", m_codeF->text())
        .add("username", share.userName())
        .add("cpsId", share.chanelid())
        .add("appid", share.appID());
    // The opener's callback, if set, runs while the dialog is still in place; closing comes after
    // it.
    post(unbindPath, parameters.document(), [this] {
        if (m_backBlock)
            m_backBlock();
        doClose();
    });
}

void PLSuJieView::doClose()
{
    m_codeF->resignFirstResponder();
    // Emptied so that a used code is not left in the field if the same dialog is shown again.
    m_codeF->setText("");
    removeWithCover();
}

bool PLSuJieView::textFieldShouldReturn(UITextField& field)
{
    field.resignFirstResponder();
    return true;
}

void PLSuJieView::touchesBegan(const std::vector<UITouch>&)
{
    m_codeF->resignFirstResponder();
}

} // namespace vorel

#include "plsdk/ucenter/PLSuJieView.h"

#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLNibWiring.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLUcenterNibs.h"

namespace vorel {

std::shared_ptr<PLSuJieView> PLSuJieView::viewFromXib(std::string& error)
{
    PLUcenterNibs::registerClasses();
    PLNibWiring wiring({ "codeF", "codeBtn" }, { "doGetCode:", "doCommit", "doClose" });
    auto dialog = PLNibWiring::load<PLSuJieView>("PLSuJieView", wiring, error);
    if (!dialog)
        return nullptr;
    if (!dialog->wireCode(wiring, "PLSuJieView: the layout lacks the code field or the code button", error))
        return nullptr;
    PLSuJieView* view = dialog.get();
    wiring.bind([view](const std::string& action, UIButton& button) {
        if (action == "doGetCode:")
            view->doGetCode(button);
        else if (action == "doCommit")
            view->doCommit();
        else
            view->doClose();
    });
    view->m_codeF->setDelegate(view);
    return dialog;
}

void PLSuJieView::doGetCode(UIButton&)
{
    // The code goes to the phone bound to the account: no number is sent.
    m_codeButton->requestCode(
        *this, std::string(), ShareVale::sharedInstance().userName().value_or(""), PLSmsCodeButton::unbindPhoneType);
}

void PLSuJieView::doCommit()
{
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
    post(unbindPath, parameters.document(), [this] {
        if (m_backBlock)
            m_backBlock();
        doClose();
    });
}

void PLSuJieView::doClose()
{
    m_codeF->resignFirstResponder();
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

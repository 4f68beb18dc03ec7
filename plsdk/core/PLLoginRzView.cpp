#include "plsdk/core/PLLoginRzView.h"

#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLNibWiring.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/UIColorExtension.h"

namespace vorel {

std::shared_ptr<PLLoginRzView> PLLoginRzView::viewFromXib(std::string& error)
{
    PLNibWiring wiring({ "nameF", "codeF", "closeBtn", "commitBtn", "rzBtnLeft" },
        { "doCommit", "doClose", "showDetail", "doReceive" });
    auto form = PLNibWiring::load<PLLoginRzView>("PLLoginRzView", wiring, error);
    if (!form)
        return nullptr;
    form->m_nameF = wiring.outlet<UITextField>("nameF");
    form->m_codeF = wiring.outlet<UITextField>("codeF");
    form->m_closeBtn = wiring.outlet<UIButton>("closeBtn");
    form->m_commitBtn = wiring.outlet<UIButton>("commitBtn");
    form->m_rzBtnLeft = wiring.constraint("rzBtnLeft");
    if (!form->m_nameF || !form->m_codeF || !form->m_closeBtn || !form->m_commitBtn || !form->m_rzBtnLeft) {
        PLNibWiring::fail("PLLoginRzView: the layout lacks a field, a button or the submit margin", error);
        return nullptr;
    }
    PLLoginRzView* view = form.get();
    wiring.bind([view](const std::string& action, UIButton&) {
        if (action == "doCommit")
            view->doCommit();
        else if (action == "doClose")
            view->doClose();
        else if (action == "showDetail")
            view->showDetail();
        else
            view->doReceive();
    });
    view->m_nameF->setDelegate(view);
    view->m_codeF->setDelegate(view);
    view->m_closeBtn->setBorder(1, UIColorExtension::colorWithHexString("#999999"));
    return form;
}

void PLLoginRzView::setLoginData(std::shared_ptr<LoginResult> data)
{
    m_loginData = std::move(data);
    const bool must = m_loginData && m_loginData->isMustRZ;
    m_closeBtn->setHidden(must);
    m_rzBtnLeft->constant = must ? mustMargin : optionalMargin;
    m_rzBtnLeft->apply();
}

void PLLoginRzView::toast(const std::string& text)
{
    TSQMessage::showMessageWithSuperView(text, *this, PLSdkContext::current().runLoop());
}

void PLLoginRzView::clearFields()
{
    for (UITextField* field : { m_nameF, m_codeF }) {
        field->resignFirstResponder();
        field->setText("");
    }
}

void PLLoginRzView::leave()
{
    if (m_isShowCover && superview())
        superview()->removeFromSuperview();
    removeFromSuperview();
}

void PLLoginRzView::doCommit()
{
    if (m_nameF->text().empty()) {
        toast("请输入姓名");
        return;
    }
    if (m_codeF->text().empty()) {
        toast("请输入身份证号");
        return;
    }
    std::weak_ptr<const void> alive = lifetime();
    PLAccountApi::postRealNameToServerWithRealNameUserNumberSuccessFailed(
        m_nameF->text(), m_codeF->text(),
        [this, alive](const rzResult& result) {
            if (alive.expired())
                return;
            ShareVale::sharedInstance().setIsRz(result.rzStatus);
            if (m_loginData) {
                m_loginData->isMustRZ = result.isMustRZ;
                m_loginData->lmitTime = result.lmitTime;
                m_loginData->rzStatus = result.rzStatus;
            }
            // The form may go with the block; keep it for the rest.
            auto keep = alive.lock();
            if (m_rzBlock)
                m_rzBlock();
            clearFields();
            leave();
        },
        [this, alive](const std::string& message) {
            if (!alive.expired())
                toast(message);
        });
}

void PLLoginRzView::doClose()
{
    clearFields();
    if (!m_isShowCover && m_rzBlock)
        m_rzBlock();
    leave();
}

void PLLoginRzView::showDetail()
{
    if (m_goToDetail)
        m_goToDetail();
}

void PLLoginRzView::doReceive()
{
    const std::string address = ShareVale::sharedInstance().iosWapBoxUrl().value_or(std::string());
    if (!openWebAddress(address, "PLLoginRzView"))
        return;
    if (m_goToReceive)
        m_goToReceive(address);
}

bool PLLoginRzView::textFieldShouldReturn(UITextField& field)
{
    field.resignFirstResponder();
    if (&field == m_nameF)
        m_codeF->becomeFirstResponder();
    return true;
}

void PLLoginRzView::touchesBegan(const std::vector<UITouch>&)
{
    m_nameF->resignFirstResponder();
    m_codeF->resignFirstResponder();
}

} // namespace vorel

/*
 * Checks the two fields, sends them to the account server and turns the reply into the next login
 * step. The control pointers are filled from the layout through the connection table, so the other
 * methods rely on viewFromXib having succeeded. A successful reply and doClose both end a showing
 * by raising m_showingsEnded. A reply compares the count it captured with the current one before
 * it touches the form.
 */
#include "plsdk/core/PLLoginRzView.h"

#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/core/ViewFromXib.h"

namespace vorel {

std::shared_ptr<PLLoginRzView> PLLoginRzView::viewFromXib(std::string& error)
{
    auto form = ViewFromXib::loadView<PLLoginRzView>("PLLoginRzView", error);
    if (!form)
        return nullptr;
    form->m_nameF->setDelegate(form.get());
    form->m_codeF->setDelegate(form.get());
    form->m_closeBtn->setBorder(1, UIColorExtension::colorWithHexString("#999999"));
    return form;
}

const UILayoutConnectionTable& PLLoginRzView::layoutConnections() const
{
    using Form = PLLoginRzView;
    // The strings must match the names used in the layout. The table holds member pointers, not
    // addresses, so one static copy serves all forms.
    static const UILayoutConnections<Form> table { { { "nameF", &Form::m_nameF }, { "codeF", &Form::m_codeF },
                                                       { "closeBtn", &Form::m_closeBtn },
                                                       { "commitBtn", &Form::m_commitBtn } },
        { { "doCommit", &Form::doCommit }, { "doClose", &Form::doClose }, { "showDetail", &Form::showDetail },
            { "doReceive", &Form::doReceive } },
        { { "rzBtnLeft", &Form::m_rzBtnLeft } } };
    return table;
}

// The data is shared, not copied: a later reply writes its status into the same object the caller
// holds. Null data counts as optional, so the close button shows and the margin is 157.5.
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
    // Under a cover the superview is the cover, which goes first; the form then detaches from it
    // as well.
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
    const WeakPtr<UIView> alive = weakPtr();
    // Two submits in one showing both capture 0. The first success raises the count to 1, so the
    // second stores its result, finds 0 != 1 and stops. A failure leaves the count alone, so the
    // player can submit again.
    PLAccountApi::postRealNameToServerWithRealNameUserNumberSuccessFailed(
        m_nameF->text(), m_codeF->text(),
        [this, alive, showing = m_showingsEnded, loginData = m_loginData](const rzResult& result) {
            // The check is done whether or not the form is still up.
            ShareVale::sharedInstance().setIsRz(result.rzStatus);
            if (loginData) {
                loginData->isMustRZ = result.isMustRZ;
                loginData->lmitTime = result.lmitTime;
                loginData->rzStatus = result.rzStatus;
            }
            // A form closed, or answered by an earlier submit, has gone on already.
            if (!alive || showing != m_showingsEnded)
                return;
            ++m_showingsEnded;
            // The block may take the form down with it: then nothing is left to clear.
            if (auto block = m_rzBlock)
                block();
            if (!alive)
                return;
            clearFields();
            leave();
        },
        [this, alive, showing = m_showingsEnded](const std::string& message) {
            if (alive && showing == m_showingsEnded)
                toast(message);
        });
}

void PLLoginRzView::doClose()
{
    // Raised before anything else, so a reply still on its way finds its showing ended.
    ++m_showingsEnded;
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
    // A missing address becomes an empty string, and m_goToReceive runs only if openWebAddress
    // accepts it.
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

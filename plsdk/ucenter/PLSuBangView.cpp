/*
 * Runs the phone-binding dialog from its layout file to the server's answer. The loader connects
 * the fields and makes the dialog their delegate; a commit checks both fields, posts them, and on
 * success hands the masked number to the opener before closing. Closing also empties the fields.
 */
#include "plsdk/ucenter/PLSuBangView.h"

#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/ViewFromXib.h"
#include "plsdk/ucenter/PLUcenterNibs.h"
#include "rt2/base/Unicode.h"
#include "rt2/base/Wtf8.h"

namespace vorel {

std::shared_ptr<PLSuBangView> PLSuBangView::viewFromXib(std::string& error)
{
    PLUcenterNibs::registerClasses();
    auto dialog = ViewFromXib::loadView<PLSuBangView>("PLSuBangView", error);
    if (!dialog)
        return nullptr;
    // The fields get a plain pointer to the dialog, so the return key reaches
    // textFieldShouldReturn().
    dialog->m_numF->setDelegate(dialog.get());
    dialog->m_codeF->setDelegate(dialog.get());
    return dialog;
}

const UILayoutConnectionTable& PLSuBangView::layoutConnections() const
{
    // The names must match the layout file. The one with a colon goes with the handler that takes
    // the button.
    static const UILayoutConnections<PLSuBangView> table { { { "numF", &PLSuBangView::m_numF },
                                                               { "codeF", &PLSuBangView::m_codeF },
                                                               { "codeBtn", &PLSuBangView::m_codeButton } },
        { { "doSendCode:", &PLSuBangView::doSendCode }, { "doCommit", &PLSuBangView::doCommit },
            { "doClose", &PLSuBangView::doClose } } };
    return table;
}

std::string PLSuBangView::maskedPhone(const std::string& phone)
{
    // For "13812345678" the head is "138", the first 7 characters are "1381234", and the tail
    // after them is "5678". With 7 characters or fewer the tail is empty, so "12345" gives
    // "123****".
    const std::string head = truncateToComposedCharacters(phone, 3);
    const std::string tail = phone.substr(truncateToComposedCharacters(phone, 7).size());
    return head + "****" + tail;
}

void PLSuBangView::endEditing()
{
    m_numF->resignFirstResponder();
    m_codeF->resignFirstResponder();
}

void PLSuBangView::doSendCode(UIButton&)
{
    m_codeButton->requestCode(*this, m_numF->text(), std::string(), PLSmsCodeButton::bindPhoneType);
}

// The number is checked before the code, so with both wrong only the number's message appears.
bool PLSuBangView::isOK()
{
    // Any 11 characters pass, counted in UTF-16 units as the system counts
    // what the player typed: the server decides whether they make a number.
    if (utf16LengthOfWtf8(m_numF->text()) != 11) {
        toast(std::string("请输入正确的手机号"));
        return false;
    }
    if (m_codeF->text().empty()) {
        toast(std::string("请输入验证码"));
        return false;
    }
    return true;
}

void PLSuBangView::doCommit()
{
    if (!isOK())
        return;
    endEditing();
    ShareVale& share = ShareVale::sharedInstance();
    // Kept as a copy for the reply closure, so the opener gets the number that was sent even if
    // the field changes in the meantime.
    const std::string phone = m_numF->text();
    PLAccountApi::Parameters parameters;
    parameters.add("username", share.userName())
        .add("tel", phone)
        .add("newcode", m_codeF->text())
        .add("cpsId", share.chanelid())
        .add("appid", share.appID());
    post(bindPath, parameters.document(), [this, phone] {
        // The opener hears first, since doClose() clears the fields and takes the dialog down.
        if (m_backBlock)
            m_backBlock(maskedPhone(phone));
        doClose();
    });
}

void PLSuBangView::doClose()
{
    endEditing();
    m_numF->setText("");
    m_codeF->setText("");
    removeWithCover();
}

// Return in the number field moves on to the code field; in the code field it only puts the
// keyboard away.
bool PLSuBangView::textFieldShouldReturn(UITextField& field)
{
    field.resignFirstResponder();
    if (&field == m_numF)
        m_codeF->becomeFirstResponder();
    return true;
}

void PLSuBangView::touchesBegan(const std::vector<UITouch>&)
{
    endEditing();
}

} // namespace vorel

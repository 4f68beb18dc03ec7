#include "plsdk/ucenter/PLSuBangView.h"

#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLBaseResponse.h"
#include "plsdk/core/PLNibWiring.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "rt2/base/Unicode.h"

namespace vorel {

namespace {

// A text's length as the player typed it: in UTF-16 units, as the system counts.
size_t textLength(const std::string& text)
{
    size_t count = 0;
    utf8ToUtf16(text.data(), ptrdiff_t(text.size()), &count);
    return count;
}

} // namespace

std::shared_ptr<PLSuBangView> PLSuBangView::viewFromXib(std::string& error)
{
    static const bool registered = [] {
        UIViewClassRegistry::shared().registerClass("PLSuBangView", [] { return std::make_unique<PLSuBangView>(); });
        return true;
    }();
    (void)registered;
    PLNibWiring wiring({ "numF", "codeF", "codeBtn" }, { "doSendCode:", "doCommit", "doClose" });
    auto dialog = PLNibWiring::load<PLSuBangView>("PLSuBangView", wiring, error);
    if (!dialog)
        return nullptr;
    dialog->m_numF = wiring.outlet<UITextField>("numF");
    dialog->m_codeF = wiring.outlet<UITextField>("codeF");
    dialog->m_codeButton = wiring.outlet<PLSmsCodeButton>("codeBtn");
    if (!dialog->m_numF || !dialog->m_codeF || !dialog->m_codeButton) {
        PLNibWiring::fail("PLSuBangView: the layout lacks a field or the code button", error);
        return nullptr;
    }
    PLSuBangView* view = dialog.get();
    wiring.bind([view](const std::string& action, UIButton& button) {
        if (action == "doSendCode:")
            view->doSendCode(button);
        else if (action == "doCommit")
            view->doCommit();
        else
            view->doClose();
    });
    view->m_numF->setDelegate(view);
    view->m_codeF->setDelegate(view);
    return dialog;
}

std::string PLSuBangView::maskedPhone(const std::string& phone)
{
    const std::string head = truncateToComposedCharacters(phone, 3);
    const std::string tail = phone.substr(truncateToComposedCharacters(phone, 7).size());
    return head + "****" + tail;
}

void PLSuBangView::toast(const std::optional<std::string>& text)
{
    TSQMessage::showMessageWithSuperView(text, *this, PLSdkContext::current().runLoop());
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

bool PLSuBangView::isOK()
{
    // Any 11 characters pass: the server decides whether they make a number.
    if (textLength(m_numF->text()) != 11) {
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
    const std::string phone = m_numF->text();
    JsonDocument parameters;
    parameters.SetObject();
    auto& allocator = parameters.GetAllocator();
    for (const auto& [key, value] : { std::pair<const char*, std::string> { "username", share.userName().value_or("") },
             { "tel", phone }, { "newcode", m_codeF->text() }, { "cpsId", share.chanelid().value_or("") },
             { "appid", share.appID().value_or("") } })
        parameters.AddMember(rapidjson::StringRef(key),
            JsonValue(value.data(), rapidjson::SizeType(value.size()), allocator), allocator);
    std::weak_ptr<const void> alive = lifetime();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        bindPath, parameters,
        [this, alive, phone](const JsonValue& reply) {
            if (alive.expired())
                return;
            if (!reply.IsObject()) {
                toast(std::string(platformServerErrorMessage));
                return;
            }
            if (!replyStatusIs(reply, "a", 1)) {
                toast(replyText(reply, "b"));
                return;
            }
            if (m_backBlock)
                m_backBlock(maskedPhone(phone));
            doClose();
        },
        [this, alive](const platform::URLError&) {
            if (!alive.expired())
                toast(std::string(platformServerErrorMessage));
        });
}

void PLSuBangView::doClose()
{
    endEditing();
    m_numF->setText("");
    m_codeF->setText("");
    if (m_isShowCover && superview())
        superview()->removeFromSuperview();
    removeFromSuperview();
}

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

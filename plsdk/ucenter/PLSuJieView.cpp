#include "plsdk/ucenter/PLSuJieView.h"

#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLBaseResponse.h"
#include "plsdk/core/PLNibWiring.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "rt2/base/Log.h"

namespace vorel {

std::shared_ptr<PLSuJieView> PLSuJieView::viewFromXib(std::string& error)
{
    static const bool registered = [] {
        UIViewClassRegistry::shared().registerClass("PLSuJieView", [] { return std::make_unique<PLSuJieView>(); });
        return true;
    }();
    (void)registered;
    PLNibWiring wiring({ "codeF", "codeBtn" }, { "doGetCode:", "doCommit", "doClose" });
    auto dialog = PLNibWiring::load<PLSuJieView>("PLSuJieView", wiring, error);
    if (!dialog)
        return nullptr;
    dialog->m_codeF = wiring.outlet<UITextField>("codeF");
    dialog->m_codeButton = wiring.outlet<PLSmsCodeButton>("codeBtn");
    if (!dialog->m_codeF || !dialog->m_codeButton) {
        PLNibWiring::fail("PLSuJieView: the layout lacks the code field or the code button", error);
        return nullptr;
    }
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

void PLSuJieView::toast(const std::optional<std::string>& text)
{
    TSQMessage::showMessageWithSuperView(text, *this, PLSdkContext::current().runLoop());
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
    JsonDocument parameters;
    parameters.SetObject();
    auto& allocator = parameters.GetAllocator();
    for (const auto& [key, value] : { std::pair<const char*, std::string> { "code", m_codeF->text() },
             { "username", share.userName().value_or("") }, { "cpsId", share.chanelid().value_or("") },
             { "appid", share.appID().value_or("") } })
        parameters.AddMember(rapidjson::StringRef(key),
            JsonValue(value.data(), rapidjson::SizeType(value.size()), allocator), allocator);
    std::weak_ptr<const void> alive = lifetime();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        unbindPath, parameters,
        [this, alive](const JsonValue& reply) {
            // The status only: the reply may carry the account's phone.
            log(LogLevel::Info, "结果 = %lld", replyStatus(reply, "a").value_or(0));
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
                m_backBlock();
            doClose();
        },
        [this, alive](const platform::URLError&) {
            if (!alive.expired())
                toast(std::string(platformServerErrorMessage));
        });
}

void PLSuJieView::doClose()
{
    m_codeF->resignFirstResponder();
    m_codeF->setText("");
    if (m_isShowCover && superview())
        superview()->removeFromSuperview();
    removeFromSuperview();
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

#include "plsdk/core/PLLoginPages.h"

#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLNibWiring.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PLSmsCodeButton.h"
#include "plsdk/core/PLSuForgetView.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "rt2/base/Log.h"
#include "rt2/base/Unicode.h"

namespace vorel {

namespace {

// A text's length as the player typed it: in UTF-16 units.
size_t textLength(const std::string& text)
{
    size_t count = 0;
    utf8ToUtf16(text.data(), ptrdiff_t(text.size()), &count);
    return count;
}

constexpr size_t phoneLength = 11;
constexpr size_t minimumLength = 6;

} // namespace

void PLLoginPage::doLogin()
{
    endEditing();
    if (!isOK())
        return;
    if (m_loginBlock)
        m_loginBlock(m_first->text(), m_second->text());
}

void PLLoginPage::toast(const std::string& text)
{
    TSQMessage::showMessageWithSuperView(text, *this, PLSdkContext::current().runLoop());
}

void PLLoginPage::endEditing()
{
    for (UITextField* field : { m_first, m_second }) {
        if (field)
            field->resignFirstResponder();
    }
}

bool PLLoginPage::textFieldShouldReturn(UITextField& field)
{
    field.resignFirstResponder();
    if (&field == m_first)
        m_second->becomeFirstResponder();
    return true;
}

void PLLoginPage::touchesBegan(const std::vector<UITouch>&)
{
    endEditing();
}

bool PLLoginPage::wireFields(PLNibWiring& wiring, const char* first, const char* second, std::string& error)
{
    m_first = wiring.outlet<UITextField>(first);
    m_second = wiring.outlet<UITextField>(second);
    m_protocolBtn = wiring.outlet<UIButton>("protocolBtn");
    if (!m_first || !m_second) {
        PLNibWiring::fail(std::string("login page: the layout lacks ") + first + " or " + second, error);
        return false;
    }
    m_first->setDelegate(this);
    m_second->setDelegate(this);
    return true;
}

std::shared_ptr<PLPhoneLoginView> PLPhoneLoginView::viewFromXib(std::string& error)
{
    PLNibWiring wiring(
        { "phoneF", "codeF", "protocolBtn", "codeBtn" }, { "getCode:", "doLogin", "doProtocol", "doTick:" });
    auto page = PLNibWiring::load<PLPhoneLoginView>("PLPhoneLoginView", wiring, error);
    if (!page || !page->wireFields(wiring, "phoneF", "codeF", error))
        return nullptr;
    page->m_codeButton = wiring.outlet<PLSmsCodeButton>("codeBtn");
    if (!page->m_codeButton || !page->m_protocolBtn) {
        PLNibWiring::fail("PLPhoneLoginView: the layout lacks the code button or the agreement tick", error);
        return nullptr;
    }
    PLPhoneLoginView* view = page.get();
    wiring.bind([view](const std::string& action, UIButton& button) {
        if (action == "getCode:")
            view->getCode();
        else if (action == "doLogin")
            view->doLogin();
        else if (action == "doTick:")
            toggle(button);
        else if (view->m_protocolBlock)
            view->m_protocolBlock();
    });
    return page;
}

void PLPhoneLoginView::getCode()
{
    if (textLength(m_first->text()) != phoneLength) {
        toast("请检查手机号");
        return;
    }
    m_codeButton->requestCode(*this, m_first->text(), std::string(), PLSmsCodeButton::phoneLoginType);
}

bool PLPhoneLoginView::isOK()
{
    if (!m_protocolBtn->isSelected()) {
        toast("请确认用户协议");
        return false;
    }
    if (textLength(m_first->text()) != phoneLength) {
        toast("请检查手机号");
        return false;
    }
    if (m_second->text().empty()) {
        toast("输入验证码");
        return false;
    }
    return true;
}

std::shared_ptr<PLPwdLoginView> PLPwdLoginView::viewFromXib(std::string& error)
{
    PLNibWiring wiring({ "nameF", "pwdF" }, { "doLogin", "forgetPwd" });
    auto page = PLNibWiring::load<PLPwdLoginView>("PLPwdLoginView", wiring, error);
    if (!page || !page->wireFields(wiring, "nameF", "pwdF", error))
        return nullptr;
    PLPwdLoginView* view = page.get();
    wiring.bind([view](const std::string& action, UIButton&) {
        if (action == "doLogin")
            view->doLogin();
        else
            view->forgetPwd();
    });
    if (auto name = ShareVale::sharedInstance().userName(); name && !name->empty())
        view->m_first->setText(*name);
    return page;
}

bool PLPwdLoginView::isOK()
{
    if (textLength(m_first->text()) < minimumLength) {
        toast("用户名不少于6位");
        return false;
    }
    if (m_second->text().empty()) {
        toast("请输入密码");
        return false;
    }
    return true;
}

void PLPwdLoginView::forgetPwd()
{
    if (!m_loginView)
        return;
    if (!m_forgetView) {
        std::string error;
        m_forgetView = PLSuForgetView::viewFromXib(error);
        if (!m_forgetView)
            return;
        m_forgetView->setFrame({ 0, 0, 300, 310 });
    }
    m_loginView->addSubview(m_forgetView.get());
}

std::shared_ptr<PLRandomLoginView> PLRandomLoginView::viewFromXib(std::string& error)
{
    PLNibWiring wiring(
        { "nameF", "pwdF", "protocolBtn", "eyeBtn" }, { "doLogin", "doProtocol", "doTick:", "showPwd:" });
    auto page = PLNibWiring::load<PLRandomLoginView>("PLRandomLoginView", wiring, error);
    if (!page || !page->wireFields(wiring, "nameF", "pwdF", error))
        return nullptr;
    page->m_eyeBtn = wiring.outlet<UIButton>("eyeBtn");
    if (!page->m_protocolBtn || !page->m_eyeBtn) {
        PLNibWiring::fail("PLRandomLoginView: the layout lacks the agreement tick or the eye", error);
        return nullptr;
    }
    PLRandomLoginView* view = page.get();
    wiring.bind([view](const std::string& action, UIButton& button) {
        if (action == "doLogin")
            view->doLogin();
        else if (action == "doTick:")
            toggle(button);
        else if (action == "showPwd:")
            view->showPwd(button);
        else if (view->m_protocolBlock)
            view->m_protocolBlock();
    });
    view->askForName();
    return page;
}

void PLRandomLoginView::askForName()
{
    JsonDocument parameters;
    parameters.SetObject();
    const std::string appID = ShareVale::sharedInstance().appID().value_or(std::string());
    parameters.AddMember("z", JsonValue(appID.data(), rapidjson::SizeType(appID.size()), parameters.GetAllocator()),
        parameters.GetAllocator());
    std::weak_ptr<const void> alive = lifetime();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        "login/oneRegister", parameters,
        [this, alive](const JsonValue& reply) {
            if (alive.expired() || !reply.IsObject() || !replyStatusIs(reply, "z", 1))
                return;
            if (auto name = replyText(reply, "b"))
                m_first->setText(*name);
        },
        [](const platform::URLError&) { log(LogLevel::Warning, "No account name proposed for registration"); });
}

void PLRandomLoginView::showPwd(UIButton& eye)
{
    toggle(eye);
    m_second->setSecureTextEntry(!eye.isSelected());
}

void PLRandomLoginView::maskPassword()
{
    m_eyeBtn->setSelected(false);
    m_second->setSecureTextEntry(true);
}

bool PLRandomLoginView::isOK()
{
    if (!m_protocolBtn->isSelected()) {
        toast("请确认用户协议");
        return false;
    }
    if (textLength(m_first->text()) < minimumLength) {
        toast("用户名不少于6位");
        return false;
    }
    if (textLength(m_second->text()) < minimumLength) {
        toast("密码不能少于6位");
        return false;
    }
    return true;
}

} // namespace vorel

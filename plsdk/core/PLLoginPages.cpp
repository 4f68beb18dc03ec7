/*
 * Loads the login card's pages from their layouts, checks what the player typed and passes it on.
 * Each viewFromXib loads the layout, whose connection table fills the field and button pointers
 * and ties the taps to methods, and then makes the page its fields' delegate. A tap on the login
 * button runs doLogin, which asks the page's own isOK and hands both texts to the login block if
 * it agrees. The phone page also requests SMS codes, the password page opens the reset dialog, and
 * the registration page fetches a proposed name while it is being made.
 */
#include "plsdk/core/PLLoginPages.h"

#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PLSmsCodeButton.h"
#include "plsdk/core/PLSuForgetView.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/Log.h"
#include "rt2/base/Unicode.h"

namespace vorel {

namespace {

// A text's length as the player typed it: in UTF-16 units.
size_t textLength(const std::string& text)
{
    // Bytes would count a Chinese character as three; here it counts as one, and an emoji outside
    // the basic plane as two.
    size_t count = 0;
    utf8ToUtf16(text.data(), ptrdiff_t(text.size()), &count);
    return count;
}

// Lengths are all that is compared: eleven characters pass as a phone number whether or not they
// are digits.
constexpr size_t phoneLength = 11;
constexpr size_t minimumLength = 6;

} // namespace

// The keyboard closes before the check, so a refusal's toast appears with no field editing.
// Without a login block, valid input goes nowhere.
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
    // The pointers are null until the layout has been connected, hence the test.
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

// Uses both pointers unchecked, so it must follow a successful load.
void PLLoginPage::delegateFields()
{
    m_first->setDelegate(this);
    m_second->setDelegate(this);
}

void PLLoginPage::doProtocol()
{
    if (m_protocolBlock)
        m_protocolBlock();
}

std::shared_ptr<PLPhoneLoginView> PLPhoneLoginView::viewFromXib(std::string& error)
{
    // A failed load returns null, with the reason left to the loader in `error`.
    auto page = ViewFromXib::loadView<PLPhoneLoginView>("PLPhoneLoginView", error);
    if (page)
        page->delegateFields();
    return page;
}

const UILayoutConnectionTable& PLPhoneLoginView::layoutConnections() const
{
    using Page = PLPhoneLoginView;
    // Built once and shared by every page of this class, since it holds member pointers and not
    // objects. The names must match those in the layout file.
    static const UILayoutConnections<Page> table { { { "phoneF", &Page::m_first }, { "codeF", &Page::m_second },
                                                       { "protocolBtn", &Page::m_protocolBtn },
                                                       { "codeBtn", &Page::m_codeButton } },
        { { "getCode:", &Page::getCode }, { "doLogin", &Page::doLogin }, { "doProtocol", &Page::doProtocol },
            { "doTick:", &Page::doTick } } };
    return table;
}

// Unlike isOK, this does not ask for the agreement tick: a code can be requested before the player
// agrees. The account name is passed empty.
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
    // The agreement comes first, so with no tick and a bad number the player sees just the
    // agreement toast.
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
    auto page = ViewFromXib::loadView<PLPwdLoginView>("PLPwdLoginView", error);
    if (!page)
        return nullptr;
    page->delegateFields();
    // With no kept name, or an empty one, the field stays as the layout made it.
    if (auto name = ShareVale::sharedInstance().userName(); name && !name->empty())
        page->m_first->setText(*name);
    return page;
}

const UILayoutConnectionTable& PLPwdLoginView::layoutConnections() const
{
    using Page = PLPwdLoginView;
    static const UILayoutConnections<Page> table { { { "nameF", &Page::m_first }, { "pwdF", &Page::m_second } },
        { { "doLogin", &Page::doLogin }, { "forgetPwd", &Page::forgetPwd } } };
    return table;
}

bool PLPwdLoginView::isOK()
{
    if (textLength(m_first->text()) < minimumLength) {
        toast("用户名不少于6位");
        return false;
    }
    // Any password that is not empty goes to the server; the six-character minimum applies to
    // passwords on the registration page.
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
    // The dialog covers the fields: the one editing takes no more keys.
    // Before, letters typed over the dialog went into the hidden account
    // name. Pinned by TextEntryHost.InAWindowLettersTypedAfterTheCardTurnsMissTheHiddenAccountField.
    endEditing();
    // The dialog is kept after its first use, so a later tap shows the same one again. If loading
    // fails, nothing is shown and the next tap tries anew.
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
    auto page = ViewFromXib::loadView<PLRandomLoginView>("PLRandomLoginView", error);
    if (!page)
        return nullptr;
    page->delegateFields();
    // The request starts here, once the layout has connected the name field that the reply fills
    // in.
    page->askForName();
    return page;
}

const UILayoutConnectionTable& PLRandomLoginView::layoutConnections() const
{
    using Page = PLRandomLoginView;
    static const UILayoutConnections<Page> table { { { "nameF", &Page::m_first }, { "pwdF", &Page::m_second },
                                                       { "protocolBtn", &Page::m_protocolBtn },
                                                       { "eyeBtn", &Page::m_eyeBtn } },
        { { "doLogin", &Page::doLogin }, { "doProtocol", &Page::doProtocol }, { "doTick:", &Page::doTick },
            { "showPwd:", &Page::showPwd } } };
    return table;
}

void PLRandomLoginView::askForName()
{
    JsonDocument parameters;
    parameters.SetObject();
    const std::string appID = ShareVale::sharedInstance().appID().value_or(std::string());
    // The allocator makes the value copy the text, so the parameters do not depend on the local
    // string.
    parameters.AddMember("z", JsonValue(appID.data(), rapidjson::SizeType(appID.size()), parameters.GetAllocator()),
        parameters.GetAllocator());
    // The reply may come after the page is gone. The callback tests this weak pointer before it
    // touches a member through `this`.
    const WeakPtr<UIView> alive = weakPtr();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        "login/oneRegister", parameters,
        [this, alive](const JsonValue& reply) {
            // A refused or malformed reply leaves the field alone, as a failed transfer does, and
            // the player can still type a name.
            if (!alive || !reply.IsObject() || !replyStatusIs(reply, "z", 1))
                return;
            if (auto name = replyText(reply, "b"))
                m_first->setText(*name);
        },
        [](const platform::URLError&) { log(LogLevel::Warning, "No account name proposed for registration"); });
}

void PLRandomLoginView::showPwd(UIButton& eye)
{
    // The tick flips first, and the field then follows the new state: selected means plain text.
    doTick(eye);
    m_second->setSecureTextEntry(!eye.isSelected());
}

// Sets eye and field together, so that the next tap on the eye reveals the password again.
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
    // Registration sets the password, so its length is checked here: "abc12" has five units and is
    // refused, "abc123" passes.
    if (textLength(m_second->text()) < minimumLength) {
        toast("密码不能少于6位");
        return false;
    }
    return true;
}

} // namespace vorel

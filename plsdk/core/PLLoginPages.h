// The login card's three pages, each from its layout file in the SDK bundle
// (300 × 270): the phone page (phone number and SMS code), the password page
// and the one-tap registration page. A page checks its own input in a fixed
// order, toasts the first fault over itself and keeps the input (nothing
// reaches the network), and hands valid input to the login window through
// its loginBlock. Return in the first field moves to the second, in the
// second it closes the keyboard; a touch beside the fields ends editing.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayoutConnections.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>
#include <string>

namespace vorel {

class PLSmsCodeButton;
class PLSuForgetView;

// What the pages share: the two fields, their keys and touches, the toast.
class PLLoginPage : public UIView, public UITextFieldDelegate, public UILayoutOwner {
public:
    using LoginBlock = std::function<void(const std::string& first, const std::string& second)>;

    UITextField* firstField() const { return m_first; }
    UITextField* secondField() const { return m_second; }
    void setLoginBlock(LoginBlock block) { m_loginBlock = std::move(block); }
    void setProtocolBlock(std::function<void()> block) { m_protocolBlock = std::move(block); }

    // The login button: ends editing, checks, and passes the two texts on.
    void doLogin();
    // The input's check; the first fault is toasted over the page.
    virtual bool isOK() = 0;

    bool textFieldShouldReturn(UITextField& field) override;
    void touchesBegan(const std::vector<UITouch>& touches) override;

protected:
    void toast(const std::string& text);
    void endEditing();
    // The fields' keys come here, once the layout has filled them.
    void delegateFields();
    // The agreement tick's state flips on each tap.
    void doTick(UIButton& button) { button.setSelected(!button.isSelected()); }
    // The agreement link.
    void doProtocol();

    UITextField* m_first { nullptr };
    UITextField* m_second { nullptr };
    UIButton* m_protocolBtn { nullptr };
    LoginBlock m_loginBlock;
    std::function<void()> m_protocolBlock;
};

// Phone number and SMS code ("PLPhoneLoginView.json").
class PLPhoneLoginView : public PLLoginPage {
public:
    const UILayoutConnectionTable& layoutConnections() const override;
    static std::shared_ptr<PLPhoneLoginView> viewFromXib(std::string& error);

    UITextField* phoneF() const { return m_first; }
    UITextField* codeF() const { return m_second; }
    UIButton* protocolBtn() const { return m_protocolBtn; }
    PLSmsCodeButton* codeButton() const { return m_codeButton; }

    // Asks for a login code when the phone number has 11 characters.
    void getCode();
    bool isOK() override;

private:
    PLSmsCodeButton* m_codeButton { nullptr };
};

// Account name and password ("PLPwdLoginView.json"); the name shows the
// last account.
class PLPwdLoginView : public PLLoginPage {
public:
    const UILayoutConnectionTable& layoutConnections() const override;
    static std::shared_ptr<PLPwdLoginView> viewFromXib(std::string& error);

    UITextField* nameF() const { return m_first; }
    UITextField* pwdF() const { return m_second; }
    // The card the reset dialog goes on.
    void setLoginView(UIView* card) { m_loginView = card; }
    PLSuForgetView* forgetView() const { return m_forgetView.get(); }

    // Puts the reset-password dialog (made on first use) on the card.
    void forgetPwd();
    bool isOK() override;

private:
    UIView* m_loginView { nullptr };
    std::shared_ptr<PLSuForgetView> m_forgetView;
};

// One-tap registration ("PLRandomLoginView.json"): the server proposes a
// free account name.
class PLRandomLoginView : public PLLoginPage {
public:
    const UILayoutConnectionTable& layoutConnections() const override;
    static std::shared_ptr<PLRandomLoginView> viewFromXib(std::string& error);

    UITextField* nameF() const { return m_first; }
    UITextField* pwdF() const { return m_second; }
    UIButton* protocolBtn() const { return m_protocolBtn; }

    // The eye button: the password shows in plain text while it is selected.
    void showPwd(UIButton& eye);
    // Hides the password again (the eye deselected), before the page is pictured.
    void maskPassword();
    bool isOK() override;

private:
    // Asks "login/oneRegister" for a name to propose.
    void askForName();

    UIButton* m_eyeBtn { nullptr };
};

} // namespace vorel

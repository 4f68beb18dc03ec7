// PLLoginRzView: the real-name form ("PLLoginRzView.json", 300 × 310): the
// player's name and identity-card number go to the real-name check, whose
// success is kept even when the form or its screen has gone. A login
// that must be verified hides the close button and moves the submit button
// to the left edge. Submitting or closing empties both fields; the number is
// never logged. With a cover (the user centre) the form takes its cover
// away when it goes; without one (the login flow) closing continues the
// flow like a success. The block runs once per showing: a close or a second
// submit while a submit is out does not run it again.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UILayoutConnections.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIView.h"
#include "plsdk/core/AccountResponses.h"

#include <functional>
#include <memory>
#include <string>

namespace vorel {

class PLLoginRzView : public UIView, public UITextFieldDelegate, public UILayoutOwner {
public:
    const UILayoutConnectionTable& layoutConnections() const override;
    static constexpr float mustMargin = 15;
    static constexpr float optionalMargin = 157.5f;

    static std::shared_ptr<PLLoginRzView> viewFromXib(std::string& error);

    UITextField* nameF() const { return m_nameF; }
    UITextField* codeF() const { return m_codeF; }
    UIButton* closeBtn() const { return m_closeBtn; }
    UIButton* commitBtn() const { return m_commitBtn; }
    const std::shared_ptr<LoginResult>& loginData() const { return m_loginData; }
    void setLoginData(std::shared_ptr<LoginResult> data);
    bool isShowCover() const { return m_isShowCover; }
    void setIsShowCover(bool cover) { m_isShowCover = cover; }
    void setRzBlock(std::function<void()> block) { m_rzBlock = std::move(block); }
    void setGoToDetail(std::function<void()> block) { m_goToDetail = std::move(block); }
    // Told the reward address (an http or https address only) once the
    // system browser was asked to open it.
    void setGoToReceive(std::function<void(const std::string&)> block) { m_goToReceive = std::move(block); }

    void doCommit();
    void doClose();
    void showDetail();
    void doReceive();

    bool textFieldShouldReturn(UITextField& field) override;
    void touchesBegan(const std::vector<UITouch>& touches) override;

private:
    void toast(const std::string& text);
    void clearFields();
    // Leaves the card (with the cover when there is one).
    void leave();

    UITextField* m_nameF { nullptr };
    UITextField* m_codeF { nullptr };
    UIButton* m_closeBtn { nullptr };
    UIButton* m_commitBtn { nullptr };
    UILayoutConstraint* m_rzBtnLeft { nullptr };
    std::shared_ptr<LoginResult> m_loginData;
    // Counts the form's showings that have ended (closed or answered): the
    // reply of a submit from an ended showing keeps its result but runs no
    // block and touches no field.
    uint64_t m_showingsEnded { 0 };
    bool m_isShowCover { false };
    std::function<void()> m_rzBlock;
    std::function<void()> m_goToDetail;
    std::function<void(const std::string&)> m_goToReceive;
};

} // namespace vorel

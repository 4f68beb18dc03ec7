// PLSuBangView: the dialog that binds a phone to the account ("PLSuBangView"
// of the SDK bundle). The player enters a number, asks for an SMS code (type
// "4") and confirms; a bound phone reaches the opener masked ("138****5678")
// and the dialog closes, taking its cover with it when it sits on one. A
// refusal or a failure is toasted over the dialog, which keeps its fields.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "plsdk/ucenter/PLSuPhoneDialog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

class PLSuBangView : public PLSuPhoneDialog {
public:
    const UILayoutConnectionTable& layoutConnections() const override;
    static constexpr const char* bindPath = "Sdkhome/bdtel";

    // The dialog from its layout file; null (logged, with `error`) when the
    // file does not load or lacks a field or the code button.
    static std::shared_ptr<PLSuBangView> viewFromXib(std::string& error);
    // The phone as the page shows it once bound: its first 3 characters,
    // "****", then the rest from the eighth character on. Characters are
    // counted as the player typed them, never cut inside one.
    static std::string maskedPhone(const std::string& phone);

    UITextField* numF() const { return m_numF; }
    void setBackBlock(std::function<void(const std::string& maskedPhone)> block) { m_backBlock = std::move(block); }

    void doSendCode(UIButton& button);
    void doCommit();
    // The fields' check; the first failure is toasted over the dialog.
    bool isOK();
    void doClose();

    bool textFieldShouldReturn(UITextField& field) override;
    void touchesBegan(const std::vector<UITouch>& touches) override;

private:
    void endEditing();

    UITextField* m_numF { nullptr };
    std::function<void(const std::string&)> m_backBlock;
};

} // namespace vorel

// PLSuJieView: the dialog that unbinds the account's phone ("PLSuJieView" of
// the SDK bundle). The SMS code (type "7") goes to the phone already bound,
// asked for by account name, so the player enters only the code. An unbind
// the server accepts runs the opener's callback and closes the dialog,
// taking its cover with it when it sits on one; a refusal or a failure is
// toasted over the dialog, which keeps the code.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "plsdk/ucenter/PLSuPhoneDialog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

class PLSuJieView : public PLSuPhoneDialog {
public:
    const UILayoutConnectionTable& layoutConnections() const override;
    static constexpr const char* unbindPath = "Sdkhome/jiebang";

    // The dialog from its layout file; null (logged, with `error`) when the
    // file does not load or lacks the field or the code button.
    static std::shared_ptr<PLSuJieView> viewFromXib(std::string& error);

    void setBackBlock(std::function<void()> block) { m_backBlock = std::move(block); }

    void doGetCode(UIButton& button);
    void doCommit();
    void doClose();

    bool textFieldShouldReturn(UITextField& field) override;
    void touchesBegan(const std::vector<UITouch>& touches) override;

private:
    std::function<void()> m_backBlock;
};

} // namespace vorel

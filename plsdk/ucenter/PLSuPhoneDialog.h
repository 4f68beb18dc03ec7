// PLSuPhoneDialog: what the home page's two phone dialogs share, the bind
// dialog (PLSuBangView) and the unbind dialog (PLSuJieView): the SMS-code
// field and button of their layout file, toasts over the dialog, the request
// whose "a" 1 is success, and closing with the dimming cover they sit on.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/uikit/UILayoutConnections.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIView.h"
#include "plsdk/core/PLSmsCodeButton.h"
#include "rt2/base/Json.h"

#include <functional>
#include <optional>
#include <string>

namespace vorel {

class PLSuPhoneDialog : public UIView, public UITextFieldDelegate, public UILayoutOwner {
public:
    UITextField* codeF() const { return m_codeF; }
    PLSmsCodeButton* codeButton() const { return m_codeButton; }
    bool isShowCover() const { return m_isShowCover; }
    void setIsShowCover(bool cover) { m_isShowCover = cover; }

protected:
    void toast(const std::optional<std::string>& text);
    // Posts `parameters` to `path` over the scrambled client and logs the
    // reply's status (the reply may carry the account's phone). "a" 1: `done`
    // runs; another status: the reply's "b" as a toast;
    // a reply that is no object or a failed request: "服务器错误". Nothing
    // runs once the dialog is gone.
    void post(const char* path, const JsonValue& parameters, std::function<void()> done);
    // Takes the cover it sits on (when shown on one) and itself off the screen.
    void removeWithCover();

    UITextField* m_codeF { nullptr };
    PLSmsCodeButton* m_codeButton { nullptr };

private:
    bool m_isShowCover { false };
};

} // namespace vorel

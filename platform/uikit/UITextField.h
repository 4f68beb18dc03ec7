// UITextField: a one-line text input. Each change by the user posts
// textDidChangeNotification (sender: the field) on the default notification
// centre; the return key asks the delegate whether to return, and ending
// editing tells it.
// REQUIRES: main thread only. The delegate outlives the field or is cleared.
#pragma once

#include "platform/uikit/UITextInputView.h"

namespace vorel {

class UITextField;

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    // The return key was pressed; true lets the field return (nothing more
    // happens here: the field stays first responder unless the delegate resigns it).
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
    virtual void textFieldDidEndEditing(UITextField&) { }
};

class UITextField : public UITextInputView {
public:
    static constexpr const char* textDidChangeNotification = "UITextFieldTextDidChangeNotification";

    explicit UITextField(CGRect frame = {});

    void setDelegate(UITextFieldDelegate* delegate) { m_delegate = delegate; }
    void pressReturn() override;
    // The field's height for its font: one line plus a small inset.
    float fittingHeight() const;
    // What the last return answered (tests read it).
    bool lastReturnAnswer() const { return m_lastReturnAnswer; }

protected:
    void textDidChange() override;
    void textDidEndEditing() override;

private:
    UITextFieldDelegate* m_delegate { nullptr };
    bool m_lastReturnAnswer { false };
};

} // namespace vorel

// UITextField: a one-line text input. Each change by the user posts
// textDidChangeNotification (sender: the field) on the default notification
// centre; the return key asks the delegate whether to return, and beginning
// and ending editing tell it. As a browser's text input does, the field
// drops the line breaks that end a typed or pasted text and makes the others
// spaces (a line break could not show on its one line). While editing, a text wider than the field
// scrolls sideways to keep the caret in view; otherwise its start shows.
// REQUIRES: main thread only. The delegate outlives the field or is cleared.
#pragma once

#include "platform/uikit/UITextInputView.h"

#include <string>
#include <vector>

namespace vorel {

class UITextField;

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    // The return key was pressed; true lets the field return (nothing more
    // happens here: the field stays first responder unless the delegate resigns it).
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
    virtual void textFieldDidBeginEditing(UITextField&) { }
    // Whether the user's edit replacing `range` by `replacement` (its line
    // breaks made spaces already) may happen; the delegate may shorten
    // `replacement` first (a length limit).
    virtual bool textFieldShouldChangeCharactersInRange(UITextField&, NSRange, std::string& /*replacement*/)
    {
        return true;
    }
    virtual void textFieldDidEndEditing(UITextField&) { }
};

class UITextField : public UITextInputView {
public:
    static constexpr const char* textDidChangeNotification = "UITextFieldTextDidChangeNotification";

    explicit UITextField(CGRect frame = {});

    void setDelegate(UITextFieldDelegate* delegate) { m_delegate = delegate; }
    // Shown, in the placeholder colour, while the field holds no text.
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    UIColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(UIColor color);
    // Room kept free of text on the right, for views laid over the field there.
    float rightInset() const { return m_rightInset; }
    void setRightInset(float inset);
    void pressReturn() override;
    // The field's height for its font: one line plus a small inset.
    float fittingHeight() const;
    // What the last return answered (tests read it).
    bool lastReturnAnswer() const { return m_lastReturnAnswer; }

protected:
    void textDidChange() override;
    bool shouldChangeText(NSRange range, std::string& text) override;
    void textDidBeginEditing() override;
    void textDidEndEditing() override;
    void updateDisplay() override;
    // Inset from the sides, so that text and placeholder keep off the border.
    CGRect textRect() const override;
    // Sideways by the scroll that keeps the caret in the area while editing.
    CGRect labelFrame(CGSize area) override;

private:
    UITextFieldDelegate* m_delegate { nullptr };
    bool m_lastReturnAnswer { false };
    std::string m_placeholder;
    float m_rightInset { 0 };
    // How far the text is scrolled to the left.
    float m_scrollX { 0 };
    UIColor m_placeholderColor { 0.78f, 0.78f, 0.8f, 1 };
};

} // namespace vorel

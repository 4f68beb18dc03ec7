// UITextInputView: what a text field and a text view share: the text being
// edited, the input method's marked (composing) text, first-responder status,
// the keyboard's settings and the label that draws the text. Headless, tests
// type, compose, delete and press return on a view; in the window SDL's text
// events reach the first responder the same way (SDLTextInput).
//
// The selection is a range of the committed text in UTF-16 units; setting a
// text puts the caret at its end. Typing replaces the selection and leaves
// the caret after what it typed; deleting removes the selection, else the
// character (a whole composed sequence) before the caret.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// A range of UTF-16 units.
struct NSRange {
    size_t location { 0 };
    size_t length { 0 };
    size_t end() const { return location + length; }
    friend bool operator==(const NSRange&, const NSRange&) = default;
};

enum class UIKeyboardType { Default, DecimalPad };
enum class UIReturnKeyType { Default, Go, Next, Search, Send, Done };

class UITextInputView : public UIView {
public:
    ~UITextInputView() override;

    // The text with the marked text, as the platform shows it while composing.
    std::string text() const { return m_text + m_markedText; }
    // Replaces the whole text and ends a composition; no change notice (as
    // when a program sets it).
    void setText(std::string_view text);
    bool hasMarkedText() const { return !m_markedText.empty(); }
    const std::string& markedText() const { return m_markedText; }

    // The committed text's length in UTF-16 units.
    size_t textLength() const;
    NSRange selectedRange() const { return m_selection; }
    // Held within the committed text.
    void setSelectedRange(NSRange range);
    // Replaces `range` (held within the text) by `text` and puts the caret
    // after it; no change notice (as when a program edits).
    void replaceRange(NSRange range, std::string_view text);

    // What the user does: each posts the change notice (textDidChange()).
    // Commits the marked text, if any, and replaces the selection by `text`.
    void insertText(std::string_view text);
    // Sets the composition (empty: cancels it).
    void setMarkedText(std::string_view text);
    // Commits the marked text as it stands.
    void unmarkText();
    // Removes the composition's last character, else the selection, else the
    // composed character before the caret.
    void deleteBackward();
    // The return key.
    virtual void pressReturn() = 0;
    // Return and Backspace, as pressReturn() and deleteBackward().
    bool pressKey(UIKey key) override;

    // At most one view is first responder at a time; becoming one makes the
    // previous one resign. Resigning ends editing (textDidEndEditing()).
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return s_firstResponder == this; }
    // The view that receives typing, or null.
    static UITextInputView* firstResponder() { return s_firstResponder; }

    UIFont font() const { return m_font; }
    void setFont(UIFont font);
    UIColor textColor() const { return m_textColor; }
    void setTextColor(UIColor color);
    UIColor backgroundColor() const { return m_label.backgroundColor(); }
    void setBackgroundColor(UIColor color) { m_label.setBackgroundColor(color); }
    NSTextAlignment textAlignment() const { return m_label.textAlignment(); }
    void setTextAlignment(NSTextAlignment alignment) { m_label.setTextAlignment(alignment); }

    UIKeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(UIKeyboardType type) { m_keyboardType = type; }
    UIReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(UIReturnKeyType type) { m_returnKeyType = type; }
    bool isSecureTextEntry() const { return m_secureTextEntry; }
    void setSecureTextEntry(bool secure);
    bool autocorrection() const { return m_autocorrection; }
    void setAutocorrection(bool enabled) { m_autocorrection = enabled; }
    // The return key works only when there is text.
    bool enablesReturnKeyAutomatically() const { return m_enablesReturnKeyAutomatically; }
    void setEnablesReturnKeyAutomatically(bool enabled) { m_enablesReturnKeyAutomatically = enabled; }

    void setFrame(CGRect frame) override;
    // The height one line of the font needs (rounded up).
    float lineHeight() const;

protected:
    explicit UITextInputView(CGRect frame);

    // The text changed by the user (typing, composing, deleting).
    virtual void textDidChange() = 0;
    // Whether editing may begin (asked before becoming first responder).
    virtual bool shouldBeginEditing() { return true; }
    // Where the keyboard shows while this view edits; none: a hardware keyboard.
    virtual std::optional<CGRect> keyboardFrame() const;
    // `range` of the committed text was replaced by `length` units.
    virtual void textDidReplace(NSRange, size_t /*length*/) { }
    virtual void textDidEndEditing() = 0;
    // The view became first responder.
    virtual void textDidBeginEditing() { }
    // The label's display of the text changed: subclasses lay it out.
    virtual void updateDisplay();
    // Where the label draws the text, in bounds coordinates.
    virtual CGRect textRect() const { return bounds(); }
    // Puts the label at textRect().
    void placeLabel() { m_label.setFrame(textRect()); }
    UILabel& label() { return m_label; }

private:
    static UITextInputView* s_firstResponder;

    std::string m_text;
    std::string m_markedText;
    NSRange m_selection;
    UIFont m_font { UIFont::systemFontOfSize(17) };
    UIColor m_textColor { 0, 0, 0, 1 };
    UILabel m_label;
    UIKeyboardType m_keyboardType { UIKeyboardType::Default };
    UIReturnKeyType m_returnKeyType { UIReturnKeyType::Default };
    bool m_secureTextEntry { false };
    bool m_autocorrection { true };
    bool m_enablesReturnKeyAutomatically { false };
};

} // namespace vorel

// UITextInputView: what a text field and a text view share: the text being
// edited, the input method's marked (composing) text, first-responder status,
// the keyboard's settings and the label that draws the text. Headless, tests
// type, compose, delete and press return on a view; in the window SDL's text
// events reach the first responder the same way (SDLTextInput).
//
// The selection is a range of the committed text in UTF-16 units; setting a
// text puts the caret at its end. Typing replaces the selection and leaves
// the caret after what it typed; deleting removes the selection, else the
// character (a whole composed sequence) before the caret. The composition
// stands in the selection's place.
//
// While the view edits, its caret (or its selection, and the composition) is
// drawn over the text; a touch places the caret at the nearest character
// boundary. The editing keys move the caret by whole composed characters, to
// the line's ends and between lines, and select with Shift. Where a line
// wraps, the caret has an affinity, as in UIKit: End and a touch right of the
// line leave it at that line's end, other moves and edits at the next line's
// start. Placing the caret and the keys cost at most a pass over the text,
// and an edit lays it out once (the label keeps its layout). The standard
// edit actions select all, copy, cut and paste through the general
// pasteboard (a secure view never copies or cuts).
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/LabelTextPositions.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextSelectionView.h"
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

// A place in the committed text (UTF-16 units) with its affinity: at a
// wrap, Backward is the end of the upper line, Forward the lower line's start.
struct UITextPosition {
    size_t location { 0 };
    UITextStorageDirection affinity { UITextStorageDirection::Forward };
    friend bool operator==(const UITextPosition&, const UITextPosition&) = default;
};

enum class UIKeyboardType { Default, DecimalPad };
enum class UIReturnKeyType { Default, Go, Next, Search, Send, Done };

class UITextInputView : public UIView {
public:
    // Posted on the default notification centre (sender: the view) when the
    // kit ends a composition itself (the focus moves, a tap, select all, a
    // paste, a program's text), so that the input method drops it rather
    // than commit it again (SDLTextInput tells SDL's).
    static constexpr const char* compositionDidEndNotification = "UITextInputViewCompositionDidEndNotification";

    ~UITextInputView() override;

    // The text with the marked text in the selection's place, as the platform
    // shows it while composing.
    std::string text() const;
    // Replaces the whole text and ends a composition; no change notice (as
    // when a program sets it).
    void setText(std::string_view text);
    bool hasMarkedText() const { return !m_markedText.empty(); }
    const std::string& markedText() const { return m_markedText; }

    // The committed text's length in UTF-16 units.
    size_t textLength() const;
    NSRange selectedRange() const { return m_selection; }
    // Which line the caret (the selection's moving end) stands on where a
    // line wraps; Forward after anything but End, Up, Down or a touch there.
    UITextStorageDirection selectionAffinity() const { return m_affinity; }
    // Held within the committed text. The range's start stays put when Shift
    // and a key move the selection's other end.
    void setSelectedRange(NSRange range);
    // Replaces `range` (held within the text) by `text` and puts the caret
    // after it; no change notice (as when a program edits).
    void replaceRange(NSRange range, std::string_view text);

    // What the user does: each posts the change notice (textDidChange()).
    // Typed, pasted and composed text is held to valid UTF-8 (each ill-formed
    // sequence becomes U+FFFD), and an edit that adds and removes nothing
    // posts no notice.
    // Commits the marked text, if any, and replaces the selection by `text`,
    // as the view lets it (shouldChangeText()).
    void insertText(std::string_view text);
    // Sets the composition (empty: cancels it).
    void setMarkedText(std::string_view text);
    // Commits the marked text as it stands.
    void unmarkText();
    // Removes the composition's last character, else the selection, else the
    // composed character before the caret.
    void deleteBackward();
    // Removes the selection, else the composed character after the caret.
    void deleteForward();
    // The return key.
    virtual void pressReturn() = 0;
    // Return and Backspace, as pressReturn() and deleteBackward(); Delete as
    // deleteForward(); the arrows, Home and End move the caret (with Shift,
    // the selection's end).
    bool pressKey(UIKey key, UIKeyModifierFlags modifiers = UIKeyModifierNone) override;

    // The standard edit actions. Copy and cut put the selected text on the
    // general pasteboard (never from a secure view); cut and paste are edits
    // by the user, which the view may refuse (shouldChangeText()).
    void selectAll();
    void copy();
    void cut();
    void paste();
    // The text of `range` as it is copied.
    virtual std::string plainTextForRange(NSRange range) const;

    // A touch that ends on the view makes it first responder and places the
    // caret where it ended.
    void touchesEnded(const std::vector<UITouch>& touches) override;
    // The caret where it is drawn (view coordinates), none while hidden.
    std::optional<CGRect> caretRect() const;

    // At most one view is first responder at a time; becoming one makes the
    // previous one resign. Resigning ends editing (textDidEndEditing()).
    bool becomeFirstResponder();
    bool resignFirstResponder() override;
    bool isFirstResponder() const { return firstResponderView() == this; }
    // The view that receives typing, or null.
    static UITextInputView* firstResponder() { return dynamic_cast<UITextInputView*>(firstResponderView()); }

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
    // Whether the user's edit replacing `range` by `text` (typing, a paste,
    // a committed composition, a cut) may happen; a view may first change or
    // shorten `text` (a one-line field's line breaks, a length limit).
    virtual bool shouldChangeText(NSRange, std::string& /*text*/) { return true; }
    // Whether editing may begin (asked before becoming first responder).
    virtual bool shouldBeginEditing() { return true; }
    // Where the keyboard shows while this view edits; none: a hardware keyboard.
    virtual std::optional<CGRect> keyboardFrame() const;
    // `range` of the committed text was replaced by `length` units.
    virtual void textDidReplace(NSRange, size_t /*length*/) { }
    virtual void textDidEndEditing() = 0;
    // The view became first responder.
    virtual void textDidBeginEditing() { }
    // The user moved the caret or the selection (keys, edits).
    virtual void selectionDidMove() { }
    // The label's display of the text changed: subclasses lay it out.
    virtual void updateDisplay();
    // The area the text shows in (and is cut at), in bounds coordinates.
    virtual CGRect textRect() const { return bounds(); }
    // The label's frame in the text area of `area`'s size (the whole area by
    // default); subclasses scroll the text in the area with it.
    virtual CGRect labelFrame(CGSize area) { return { 0, 0, area.width, area.height }; }
    // Puts the text area at textRect() and the label and what is drawn over
    // it at labelFrame().
    void placeLabel();
    UILabel& label() { return m_label; }
    const UILabel& label() const { return m_label; }
    // The caret (no wide) in the label's coordinates; where the selection's
    // moving end is while a range is selected.
    CGRect caretRectInLabel() const;
    // The place in the text nearest `point`, in the label's coordinates.
    UITextPosition closestPosition(CGPoint point) const;

private:
    // The user's edit: `range` replaced by `text` as shouldChangeText() lets
    // it, with the change notice; false when nothing changed.
    bool replaceByUser(NSRange range, std::string text);
    // Where the selection's moving end is (the caret, when nothing is selected).
    size_t selectionEnd() const;
    // Moves the selection's moving end to `position`, or the caret there.
    void moveCaret(UITextPosition position, bool extend);
    // The place `key` moves the caret or the selection's moving end to.
    std::optional<UITextPosition> positionAfterKey(UIKey key, bool extend) const;
    // The byte offset in the label's text of `units` into text(), and back.
    size_t shownOffset(size_t units) const;
    size_t unitsOfShown(size_t offset) const;
    // The caret at `position` of text(), in the label's coordinates.
    CGRect caretRectAt(UITextPosition position) const;
    // Draws the caret or selection while editing, none otherwise.
    void updateSelectionDisplay();

    std::string m_text;
    std::string m_markedText;
    NSRange m_selection;
    // The end of the selection that stays put.
    size_t m_anchor { 0 };
    // The affinity of the selection's moving end.
    UITextStorageDirection m_affinity { UITextStorageDirection::Forward };
    UIFont m_font { UIFont::systemFontOfSize(17) };
    UIColor m_textColor { 0, 0, 0, 1 };
    UIView m_textArea;
    UILabel m_label;
    UITextSelectionView m_selectionView;
    UIKeyboardType m_keyboardType { UIKeyboardType::Default };
    UIReturnKeyType m_returnKeyType { UIReturnKeyType::Default };
    bool m_secureTextEntry { false };
    bool m_autocorrection { true };
    bool m_enablesReturnKeyAutomatically { false };
};

} // namespace vorel

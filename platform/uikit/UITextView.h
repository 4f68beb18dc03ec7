// UITextView: a multi-line text input that scrolls. Changes by the user and
// the end of editing go to its delegate; the return key inserts a line break
// (when the delegate allows the change; with enablesReturnKeyAutomatically it
// does nothing on an empty text). A placeholder shows while the text is
// empty. A text-backed run shows one text and stands for another: the plain
// text reads each run as its backing text. An input view (for example an
// emoji keyboard) may take the system keyboard's place: while the view edits
// it is shown in a window of its own at the bottom of the screen. Its content height is the height of
// the laid-out text plus the container's insets; scrolling is recorded as the
// content offset, held between 0 and the content's height past the view's
// whenever the view's size, its text or its font changes. The view takes its
// own touches: a drag or the wheel scrolls a text taller than the view, a
// still tap makes it first responder and places the caret; editing, the
// editing keys and a change of the view's size keep the caret's line in
// view.
// REQUIRES: main thread only. The delegate outlives the view or is cleared.
#pragma once

#include "platform/uikit/UITextInputView.h"
#include "platform/uikit/UIWindow.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

class UITextView;

class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;
    virtual void textViewDidChange(UITextView&) { }
    virtual void textViewDidEndEditing(UITextView&) { }
    virtual bool textViewShouldBeginEditing(UITextView&) { return true; }
    // Whether the user's edit replacing `range` by `text` may happen.
    virtual bool textViewShouldChangeTextInRange(UITextView&, NSRange, std::string_view) { return true; }
};

// Units [range) of the text are shown as they are but read as `backingText`.
struct UITextBackedRun {
    NSRange range;
    std::string backingText;
};

class UITextView : public UITextInputView {
public:
    // Input views show above the application's windows, below alerts.
    static constexpr float inputViewWindowLevel = 1000;

    explicit UITextView(CGRect frame = {});
    ~UITextView() override;

    void setDelegate(UITextViewDelegate* delegate) { m_delegate = delegate; }
    void pressReturn() override;

    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    UIColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(UIColor color);

    // Replaces the selection by `shown`, read back as `backingText`, and puts
    // the caret after it; no change notice.
    void insertTextBackedRun(std::string_view shown, std::string backingText);
    const std::vector<UITextBackedRun>& textBackedRuns() const { return m_runs; }

    // The view shown in the keyboard's place while editing; null: the system
    // keyboard. Borrowed: it outlives its time here or is cleared.
    UIView* inputView() const { return m_inputView; }
    void setInputView(UIView* view) { m_inputView = view; }
    // While first responder, the keyboard changes to the current input view:
    // its frame notices are posted (none for a hardware system keyboard).
    void reloadInputViews();

    UIEdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(UIEdgeInsets inset) { m_contentInset = inset; }
    UIEdgeInsets textContainerInset() const { return m_textContainerInset; }
    void setTextContainerInset(UIEdgeInsets inset)
    {
        m_textContainerInset = inset;
        placeLabel();
    }
    // Spacing between lines and paragraphs kept with the text's attributes.
    // The kit's labels draw no spacing between lines, so it is left out of
    // the layout, and the content is the lines as they are drawn.
    float lineSpacing() const { return m_lineSpacing; }
    float paragraphSpacing() const { return m_paragraphSpacing; }
    void setSpacing(float lineSpacing, float paragraphSpacing);
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }

    // The size of the text laid out at the view's width, with the container
    // insets: every line as it is drawn, and the caret's line after a final
    // line break.
    CGSize contentSize() const;
    float contentOffsetY() const { return m_contentOffsetY; }
    void setContentOffsetY(float y);
    // Scrolls so that the end of the text (where the caret is) is visible.
    void scrollToEnd();
    // Scrolls so that the line holding the end of the selection is visible.
    void scrollRangeToVisible(NSRange range);

    // Brings the offset back within the new size's range and, while editing,
    // keeps the caret's line in view.
    void setFrame(CGRect frame) override;

    void touchesBegan(const std::vector<UITouch>& touches) override;
    void touchesMoved(const std::vector<UITouch>& touches) override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    void touchesCancelled(const std::vector<UITouch>& touches) override;
    bool scrollWheel(CGSize steps) override;
    // The text of `range` with every run that lies in it read as its backing text.
    std::string plainTextForRange(NSRange range) const override;

protected:
    void textDidChange() override;
    void textDidEndEditing() override;
    void textDidBeginEditing() override;
    bool shouldBeginEditing() override;
    bool shouldChangeText(NSRange range, std::string& text) override;
    std::optional<CGRect> keyboardFrame() const override;
    void textDidReplace(NSRange range, size_t length) override;
    void updateDisplay() override;
    // From the top, inside the container's insets, moved up by the offset;
    // holds the offset in range.
    CGRect labelFrame(CGSize area) override;
    void selectionDidMove() override { scrollCaretToVisible(); }

private:
    // Shows the input view in its window while editing, else drops the window.
    void placeInputView();
    // The largest content offset: the content's height past the view's.
    float maximumContentOffsetY() const;
    // Scrolls by the least that shows the caret's line whole.
    void scrollCaretToVisible();
    // Scrolls by the least that shows the line from `top` to `bottom` (the
    // label's coordinates) whole, with the container's insets around it.
    void scrollLineToVisible(float top, float bottom);

    UITextViewDelegate* m_delegate { nullptr };
    std::string m_placeholder;
    UIColor m_placeholderColor { 0.78f, 0.78f, 0.8f, 1 };
    std::vector<UITextBackedRun> m_runs;
    UIView* m_inputView { nullptr };
    std::unique_ptr<UIWindow> m_inputWindow;
    UIEdgeInsets m_contentInset;
    UIEdgeInsets m_textContainerInset { 8, 0, 8, 0 };
    float m_lineSpacing { 0 };
    float m_paragraphSpacing { 0 };
    float m_contentOffsetY { 0 };
    // The touch going on: where it began, and the offset then; whether it dragged.
    CGPoint m_touchStart;
    float m_touchStartOffsetY { 0 };
    bool m_dragged { false };
    bool m_scrollsToTop { true };
};

} // namespace vorel

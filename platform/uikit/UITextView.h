// UITextView: a multi-line text input that scrolls. Changes by the user and
// the end of editing go to its delegate; the return key inserts a line break
// (when the delegate allows the change). Its content height is the height of
// the laid-out text plus the container's insets; scrolling is recorded as the
// content offset.
// REQUIRES: main thread only. The delegate outlives the view or is cleared.
#pragma once

#include "platform/uikit/UITextInputView.h"

namespace vorel {

class UITextView;

class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;
    virtual void textViewDidChange(UITextView&) { }
    virtual void textViewDidEndEditing(UITextView&) { }
};

class UITextView : public UITextInputView {
public:
    explicit UITextView(CGRect frame = {});

    void setDelegate(UITextViewDelegate* delegate) { m_delegate = delegate; }
    void pressReturn() override;

    UIEdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(UIEdgeInsets inset) { m_contentInset = inset; }
    UIEdgeInsets textContainerInset() const { return m_textContainerInset; }
    void setTextContainerInset(UIEdgeInsets inset) { m_textContainerInset = inset; }
    // Spacing between lines and paragraphs kept with the text's attributes.
    float lineSpacing() const { return m_lineSpacing; }
    float paragraphSpacing() const { return m_paragraphSpacing; }
    void setSpacing(float lineSpacing, float paragraphSpacing);
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }

    // The size of the text laid out at the view's width, with the container insets.
    CGSize contentSize() const;
    float contentOffsetY() const { return m_contentOffsetY; }
    void setContentOffsetY(float y) { m_contentOffsetY = y; }
    // Scrolls so that the end of the text (where the caret is) is visible.
    void scrollToEnd();

protected:
    void textDidChange() override;
    void textDidEndEditing() override;

private:
    UITextViewDelegate* m_delegate { nullptr };
    UIEdgeInsets m_contentInset;
    UIEdgeInsets m_textContainerInset { 8, 0, 8, 0 };
    float m_lineSpacing { 0 };
    float m_paragraphSpacing { 0 };
    float m_contentOffsetY { 0 };
    bool m_scrollsToTop { true };
};

} // namespace vorel

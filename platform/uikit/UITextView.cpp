// The multi-line view: its delegate hears of changes and of the end of
// editing; its content size is measured through the label's layout.
#include "platform/uikit/UITextView.h"

#include <algorithm>
#include <cmath>

namespace vorel {

UITextView::UITextView(CGRect frame)
    : UITextInputView(frame)
{
    label().setNumberOfLines(0);
}

void UITextView::pressReturn()
{
    insertText("\n");
}

void UITextView::setSpacing(float lineSpacing, float paragraphSpacing)
{
    m_lineSpacing = lineSpacing;
    m_paragraphSpacing = paragraphSpacing;
}

CGSize UITextView::contentSize() const
{
    const float width = frame().width - m_textContainerInset.left - m_textContainerInset.right;
    const std::string shown = text();
    // An empty text and a text ending in a line break still hold a line for the caret.
    UILabel measure({ 0, 0, std::max(width, 1.f), 0 });
    measure.setFont(font());
    measure.setNumberOfLines(0);
    measure.setText(shown.empty() || shown.back() == '\n' ? shown + " " : shown);
    const CGSize fitted = measure.sizeThatFits({ std::max(width, 1.f), 0 });
    const float textHeight = std::max(fitted.height, lineHeight());
    return { frame().width, std::ceil(textHeight + m_textContainerInset.top + m_textContainerInset.bottom) };
}

void UITextView::scrollToEnd()
{
    m_contentOffsetY = std::max(0.f, contentSize().height - frame().height);
}

void UITextView::textDidChange()
{
    if (m_delegate)
        m_delegate->textViewDidChange(*this);
}

void UITextView::textDidEndEditing()
{
    if (m_delegate)
        m_delegate->textViewDidEndEditing(*this);
}

} // namespace vorel

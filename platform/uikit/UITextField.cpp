// The one-line field: change notices through the notification centre,
// return and end of editing through the delegate.
#include "platform/uikit/UITextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

namespace {

constexpr float verticalInset = 4; // above and below the line
constexpr float horizontalInset = 8; // between the border and the text

// CR LF before CR, so that the pair is one break; U+2028 and U+2029 too,
// which would break the field's one line as they do a label's.
constexpr std::string_view lineBreaks[] = { "\r\n", "\n", "\r", "\u2028", "\u2029" };

// The length of the line break at the start of `text`, 0 when there is none.
size_t lineBreakLength(std::string_view text)
{
    for (std::string_view lineBreak : lineBreaks) {
        if (text.starts_with(lineBreak))
            return lineBreak.size();
    }
    return 0;
}

// `text` on one line: without the line breaks that end it, the others spaces.
std::string oneLine(std::string_view text)
{
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (std::string_view lineBreak : lineBreaks) {
            if (text.ends_with(lineBreak)) {
                text.remove_suffix(lineBreak.size());
                trimmed = true;
            }
        }
    }
    std::string line;
    line.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (const size_t length = lineBreakLength(text.substr(at))) {
            line += ' ';
            at += length;
        } else {
            line += text[at++];
        }
    }
    return line;
}

} // namespace

UITextField::UITextField(CGRect frame)
    : UITextInputView(frame)
{
    label().setNumberOfLines(1);
    label().setLineBreakMode(NSLineBreakMode::ByClipping); // the text scrolls in the field, never truncated
    placeLabel();
}

CGRect UITextField::textRect() const
{
    const CGRect box = bounds();
    const float inset = std::min(horizontalInset, box.width / 4);
    return { inset, 0, std::max(box.width - 2 * inset - m_rightInset, 0.f), box.height };
}

void UITextField::setRightInset(float inset)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_rightInset = std::max(inset, 0.f);
    placeLabel();
}

CGRect UITextField::labelFrame(CGSize area)
{
    const CGRect whole { 0, 0, area.width, area.height };
    // The text's width with room for the caret after it.
    const float width = label().sizeThatFits({ 0, 0 }).width + UITextSelectionView::caretWidth;
    if (!isFirstResponder() || text().empty() || width <= area.width) {
        m_scrollX = 0;
        return whole;
    }
    label().setFrame({ 0, 0, width, area.height });
    const CGRect caret = caretRectInLabel();
    const float room = area.width - UITextSelectionView::caretWidth;
    if (caret.x - m_scrollX > room)
        m_scrollX = caret.x - room;
    else if (caret.x - UITextSelectionView::caretWidth < m_scrollX)
        m_scrollX = caret.x - UITextSelectionView::caretWidth;
    m_scrollX = std::clamp(m_scrollX, 0.f, width - area.width);
    return { -m_scrollX, 0, width, area.height };
}

void UITextField::pressReturn()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (enablesReturnKeyAutomatically() && text().empty())
        return;
    m_lastReturnAnswer = m_delegate ? m_delegate->textFieldShouldReturn(*this) : true;
}

void UITextField::setPlaceholder(std::string placeholder)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_placeholder = std::move(placeholder);
    updateDisplay();
}

void UITextField::setPlaceholderColor(UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_placeholderColor = color;
    updateDisplay();
}

void UITextField::updateDisplay()
{
    if (!text().empty() || m_placeholder.empty()) {
        UITextInputView::updateDisplay();
        return;
    }
    label().setText(m_placeholder);
    label().setTextColor(m_placeholderColor);
    placeLabel();
}

float UITextField::fittingHeight() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return lineHeight() + 2 * verticalInset;
}

void UITextField::textDidChange()
{
    NotificationCenter::defaultCenter().post(textDidChangeNotification, this);
}

bool UITextField::shouldChangeText(NSRange range, std::string& text)
{
    text = oneLine(text);
    return !m_delegate || m_delegate->textFieldShouldChangeCharactersInRange(*this, range, text);
}

void UITextField::textDidBeginEditing()
{
    if (m_delegate)
        m_delegate->textFieldDidBeginEditing(*this);
}

void UITextField::textDidEndEditing()
{
    if (m_delegate)
        m_delegate->textFieldDidEndEditing(*this);
}

} // namespace vorel

// The editing model shared by text fields and text views, and its display
// through a label that drawViewTree draws (bullets for secure entry).
#include "platform/uikit/UITextInputView.h"

#include "platform/uikit/UIKeyboard.h"

#include <cmath>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace vorel {

UITextInputView* UITextInputView::s_firstResponder = nullptr;

namespace {

// The byte offset where the last user-perceived character of `text` starts.
size_t lastCharacterStart(const std::string& text)
{
    if (text.empty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status);
    UBreakIterator* characters = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    int32_t start = int32_t(text.size()) - 1;
    if (U_SUCCESS(status)) {
        ubrk_setUText(characters, utext, &status);
        const int32_t boundary = ubrk_preceding(characters, int32_t(text.size()));
        if (U_SUCCESS(status) && boundary != UBRK_DONE)
            start = boundary;
    }
    ubrk_close(characters);
    utext_close(utext);
    return size_t(std::max(start, 0));
}

std::string bullets(const std::string& text)
{
    std::string shown;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            shown += "\u2022";
    }
    return shown;
}

} // namespace

UITextInputView::UITextInputView(CGRect frame)
    : UIView(frame)
    , m_label(CGRect { 0, 0, frame.width, frame.height })
{
    m_label.setFont(m_font);
    addSubview(&m_label);
}

UITextInputView::~UITextInputView()
{
    if (s_firstResponder == this)
        s_firstResponder = nullptr;
}

void UITextInputView::setText(std::string_view text)
{
    m_text = std::string(text);
    m_markedText.clear();
    updateDisplay();
}

void UITextInputView::insertText(std::string_view text)
{
    m_markedText.clear();
    m_text += text;
    updateDisplay();
    textDidChange();
}

void UITextInputView::setMarkedText(std::string_view text)
{
    m_markedText = std::string(text);
    updateDisplay();
    textDidChange();
}

void UITextInputView::unmarkText()
{
    if (m_markedText.empty())
        return;
    m_text += m_markedText;
    m_markedText.clear();
    updateDisplay();
    textDidChange();
}

void UITextInputView::deleteBackward()
{
    std::string& from = m_markedText.empty() ? m_text : m_markedText;
    if (from.empty())
        return;
    from.erase(lastCharacterStart(from));
    updateDisplay();
    textDidChange();
}

bool UITextInputView::becomeFirstResponder()
{
    if (s_firstResponder == this)
        return true;
    UITextInputView* previous = s_firstResponder;
    if (previous) {
        // The keyboard stays up while the focus moves between text views.
        s_firstResponder = nullptr;
        previous->unmarkText();
        previous->textDidEndEditing();
    }
    s_firstResponder = this;
    if (!previous)
        UIKeyboard::editingDidBegin();
    textDidBeginEditing();
    return true;
}

bool UITextInputView::resignFirstResponder()
{
    if (s_firstResponder != this)
        return true;
    s_firstResponder = nullptr;
    unmarkText();
    textDidEndEditing();
    if (!s_firstResponder)
        UIKeyboard::editingDidEnd();
    return true;
}

void UITextInputView::setFont(UIFont font)
{
    m_font = std::move(font);
    m_label.setFont(m_font);
}

void UITextInputView::setTextColor(UIColor color)
{
    m_textColor = color;
    updateDisplay();
}

void UITextInputView::setSecureTextEntry(bool secure)
{
    m_secureTextEntry = secure;
    updateDisplay();
}

void UITextInputView::setFrame(CGRect frame)
{
    UIView::setFrame(frame);
    m_label.setFrame(bounds());
}

float UITextInputView::lineHeight() const
{
    return std::ceil(m_font.lineHeight());
}

void UITextInputView::updateDisplay()
{
    const std::string shown = text();
    m_label.setText(m_secureTextEntry ? bullets(shown) : shown);
    m_label.setTextColor(m_textColor);
}

} // namespace vorel

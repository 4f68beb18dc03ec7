// The editing model shared by text fields and text views, and its display
// through a label that drawViewTree draws (bullets for secure entry).
#include "platform/uikit/UITextInputView.h"

#include "platform/uikit/UIKeyboard.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/Wtf8.h"

#include <algorithm>
#include <cmath>
#include <unicode/ubrk.h>
#include <utility>

namespace vorel {

UITextInputView* UITextInputView::s_firstResponder = nullptr;

namespace {

// Where the user-perceived character that ends at `end` starts (UTF-16 units).
size_t characterStartBefore(const std::u16string& text, size_t end)
{
    if (end == 0)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* characters
        = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    int32_t start = int32_t(end) - 1;
    if (U_SUCCESS(status)) {
        const int32_t boundary = ubrk_preceding(characters, int32_t(end));
        if (boundary != UBRK_DONE)
            start = boundary;
    }
    ubrk_close(characters);
    return size_t(std::max(start, 0));
}

// The byte offset where the last user-perceived character of `text` starts.
size_t lastCharacterStart(const std::string& text)
{
    const std::u16string units = utf16FromWtf8(text);
    const size_t start = characterStartBefore(units, units.size());
    return wtf8FromUtf16(units.data(), start).size();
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
    VOREL_ASSERT_MAIN_THREAD();
    const NSRange old { 0, textLength() };
    m_text = std::string(text);
    m_markedText.clear();
    m_selection = { textLength(), 0 };
    textDidReplace(old, m_selection.location);
    updateDisplay();
}

size_t UITextInputView::textLength() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return utf16LengthOfWtf8(m_text);
}

void UITextInputView::setSelectedRange(NSRange range)
{
    VOREL_ASSERT_MAIN_THREAD();
    const size_t length = textLength();
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    m_selection = range;
}

void UITextInputView::replaceRange(NSRange range, std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::u16string units = utf16FromWtf8(m_text);
    range.location = std::min(range.location, units.size());
    range.length = std::min(range.length, units.size() - range.location);
    const std::u16string inserted = utf16FromWtf8(text);
    units.replace(range.location, range.length, inserted);
    m_text = wtf8FromUtf16(units.data(), units.size());
    m_selection = { range.location + inserted.size(), 0 };
    textDidReplace(range, inserted.size());
    updateDisplay();
}

void UITextInputView::insertText(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_markedText.clear();
    replaceRange(m_selection, text);
    textDidChange();
}

void UITextInputView::setMarkedText(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_markedText = std::string(text);
    updateDisplay();
    textDidChange();
}

void UITextInputView::unmarkText()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_markedText.empty())
        return;
    const std::string marked = std::exchange(m_markedText, {});
    replaceRange(m_selection, marked);
    textDidChange();
}

void UITextInputView::deleteBackward()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_markedText.empty()) {
        m_markedText.erase(lastCharacterStart(m_markedText));
        updateDisplay();
        textDidChange();
        return;
    }
    if (m_selection.length) {
        replaceRange(m_selection, {});
        textDidChange();
        return;
    }
    if (m_selection.location == 0)
        return;
    const size_t start = characterStartBefore(utf16FromWtf8(m_text), m_selection.location);
    replaceRange({ start, m_selection.location - start }, {});
    textDidChange();
}

bool UITextInputView::pressKey(UIKey key)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (key) {
    case UIKey::Return:
        pressReturn();
        return true;
    case UIKey::Backspace:
        deleteBackward();
        return true;
    default:
        return UIView::pressKey(key);
    }
}

bool UITextInputView::becomeFirstResponder()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (s_firstResponder == this)
        return true;
    if (!shouldBeginEditing())
        return false;
    UITextInputView* previous = s_firstResponder;
    if (previous) {
        // The keyboard stays up while the focus moves between text views.
        s_firstResponder = nullptr;
        previous->unmarkText();
        previous->textDidEndEditing();
    }
    s_firstResponder = this;
    textDidBeginEditing();
    if (!previous)
        UIKeyboard::editingDidBegin(keyboardFrame());
    return true;
}

bool UITextInputView::resignFirstResponder()
{
    VOREL_ASSERT_MAIN_THREAD();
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
    VOREL_ASSERT_MAIN_THREAD();
    m_font = std::move(font);
    m_label.setFont(m_font);
    placeLabel();
}

void UITextInputView::setTextColor(UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_textColor = color;
    updateDisplay();
}

void UITextInputView::setSecureTextEntry(bool secure)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_secureTextEntry = secure;
    updateDisplay();
}

void UITextInputView::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView::setFrame(frame);
    placeLabel();
}

std::optional<CGRect> UITextInputView::keyboardFrame() const
{
    return UIKeyboard::onScreenFrame();
}

float UITextInputView::lineHeight() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::ceil(m_font.lineHeight());
}

void UITextInputView::updateDisplay()
{
    const std::string shown = text();
    m_label.setText(m_secureTextEntry ? bullets(shown) : shown);
    m_label.setTextColor(m_textColor);
}

} // namespace vorel

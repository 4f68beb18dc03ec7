// The editing model shared by text fields and text views, and its display
// through a label that drawViewTree draws (bullets for secure entry).
#include "platform/uikit/UITextInputView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/LabelTextPositions.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIPasteboard.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/Wtf8.h"

#include <algorithm>
#include <cmath>
#include <unicode/ubrk.h>
#include <utility>
#include <vector>

namespace vorel {

namespace {

// The boundaries between user-perceived characters of `text` (UTF-16 units),
// its start and end included.
std::vector<size_t> characterBoundaries(const std::u16string& text)
{
    std::vector<size_t> boundaries { 0 };
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* characters
        = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    if (U_SUCCESS(status)) {
        for (int32_t at = ubrk_next(characters); at != UBRK_DONE; at = ubrk_next(characters))
            boundaries.push_back(size_t(at));
    } else {
        for (size_t at = 1; at <= text.size(); ++at)
            boundaries.push_back(at);
    }
    ubrk_close(characters);
    if (boundaries.back() != text.size())
        boundaries.push_back(text.size());
    return boundaries;
}

// The character boundary before `at` (0 at the start) or after it (the end at the end).
size_t boundaryBefore(const std::u16string& text, size_t at)
{
    const std::vector<size_t> boundaries = characterBoundaries(text);
    auto before = std::lower_bound(boundaries.begin(), boundaries.end(), at);
    return before == boundaries.begin() ? 0 : *(before - 1);
}

size_t boundaryAfter(const std::u16string& text, size_t at)
{
    const std::vector<size_t> boundaries = characterBoundaries(text);
    auto after = std::upper_bound(boundaries.begin(), boundaries.end(), at);
    return after == boundaries.end() ? text.size() : *after;
}

// The byte offset where the last user-perceived character of `text` starts.
size_t lastCharacterStart(const std::string& text)
{
    const std::u16string units = utf16FromWtf8(text);
    return wtf8FromUtf16(units.data(), boundaryBefore(units, units.size())).size();
}

constexpr std::string_view bullet = "\u2022";

std::string bullets(const std::string& text)
{
    std::string shown;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            shown += bullet;
    }
    return shown;
}

} // namespace

UITextInputView::UITextInputView(CGRect frame)
    : UIView(frame)
    , m_textArea(CGRect { 0, 0, frame.width, frame.height })
    , m_label(CGRect { 0, 0, frame.width, frame.height })
{
    // The text is cut at its area; touches belong to the view itself.
    CALayerStyle clip = m_textArea.layer();
    clip.masksToBounds = true;
    m_textArea.setLayer(clip);
    m_textArea.setUserInteractionEnabled(false);
    m_label.setFont(m_font);
    m_textArea.addSubview(&m_label);
    m_textArea.addSubview(&m_selectionView);
    addSubview(&m_textArea);
}

std::string UITextInputView::text() const
{
    if (m_markedText.empty())
        return m_text;
    const std::u16string units = utf16FromWtf8(m_text);
    const size_t start = std::min(m_selection.location, units.size());
    const size_t end = std::min(m_selection.end(), units.size());
    return wtf8FromUtf16(units.data(), start) + m_markedText + wtf8FromUtf16(units.data() + end, units.size() - end);
}

UITextInputView::~UITextInputView()
{
    if (isFirstResponder())
        setFirstResponderView(nullptr);
}

void UITextInputView::setText(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    const NSRange old { 0, textLength() };
    m_text = std::string(text);
    if (!std::exchange(m_markedText, {}).empty())
        NotificationCenter::defaultCenter().post(compositionDidEndNotification, this);
    m_selection = { textLength(), 0 };
    m_anchor = m_selection.location;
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
    m_anchor = range.location;
    placeLabel();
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
    m_anchor = m_selection.location;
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
    NotificationCenter::defaultCenter().post(compositionDidEndNotification, this);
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
    const size_t start = boundaryBefore(utf16FromWtf8(m_text), m_selection.location);
    replaceRange({ start, m_selection.location - start }, {});
    textDidChange();
}

void UITextInputView::deleteForward()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_markedText.empty())
        return;
    NSRange range = m_selection;
    if (!range.length)
        range.length = boundaryAfter(utf16FromWtf8(m_text), range.location) - range.location;
    if (!range.length)
        return;
    replaceRange(range, {});
    textDidChange();
}

bool UITextInputView::pressKey(UIKey key, UIKeyModifierFlags modifiers)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (key) {
    case UIKey::Return:
        pressReturn();
        return true;
    case UIKey::Backspace:
        deleteBackward();
        return true;
    case UIKey::Delete:
        deleteForward();
        return true;
    case UIKey::Escape:
        return UIView::pressKey(key, modifiers);
    default:
        break;
    }
    // The input method keeps its keys while it composes.
    if (!m_markedText.empty())
        return true;
    const bool extend = modifiers & UIKeyModifierShift;
    if (const std::optional<size_t> position = positionAfterKey(key, extend))
        moveCaret(*position, extend);
    return true;
}

std::optional<size_t> UITextInputView::positionAfterKey(UIKey key, bool extend) const
{
    const size_t end = selectionEnd();
    switch (key) {
    case UIKey::Left:
        if (m_selection.length && !extend)
            return m_selection.location;
        return boundaryBefore(utf16FromWtf8(m_text), end);
    case UIKey::Right:
        if (m_selection.length && !extend)
            return m_selection.end();
        return boundaryAfter(utf16FromWtf8(m_text), end);
    case UIKey::Home:
    case UIKey::End: {
        // The ends of the caret's line as it is drawn.
        const CGRect caret = caretRectInLabel();
        const float far = 1e6f;
        return closestPosition({ key == UIKey::Home ? -far : far, caret.y + caret.height / 2 });
    }
    case UIKey::Up:
    case UIKey::Down: {
        // The nearest place on the line above or below; past the first or
        // last line, the text's start or end.
        const CGRect caret = caretRectInLabel();
        const float step = key == UIKey::Up ? -caret.height : caret.height;
        const size_t position = closestPosition({ caret.x, caret.y + caret.height / 2 + step });
        if (vorel::caretRectInLabel(m_label, shownOffset(position)).y == caret.y)
            return key == UIKey::Up ? 0 : textLength();
        return position;
    }
    default:
        return std::nullopt;
    }
}

size_t UITextInputView::selectionEnd() const
{
    return m_anchor == m_selection.location ? m_selection.end() : m_selection.location;
}

void UITextInputView::moveCaret(size_t position, bool extend)
{
    // Both ends are places in the text already.
    const size_t anchor = extend ? m_anchor : position;
    const size_t start = std::min(anchor, position);
    m_selection = { start, std::max(anchor, position) - start };
    m_anchor = anchor;
    placeLabel();
    selectionDidMove();
}

void UITextInputView::selectAll()
{
    VOREL_ASSERT_MAIN_THREAD();
    unmarkText();
    setSelectedRange({ 0, textLength() });
}

std::string UITextInputView::plainTextForRange(NSRange range) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::u16string units = utf16FromWtf8(text());
    range.location = std::min(range.location, units.size());
    range.length = std::min(range.length, units.size() - range.location);
    return wtf8FromUtf16(units.data() + range.location, range.length);
}

void UITextInputView::copy()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A password never leaves its field.
    if (m_secureTextEntry || !m_markedText.empty() || !m_selection.length)
        return;
    UIPasteboard::generalPasteboard().setString(plainTextForRange(m_selection));
}

void UITextInputView::cut()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_secureTextEntry || !m_markedText.empty() || !m_selection.length || !shouldChangeText(m_selection, {}))
        return;
    copy();
    replaceRange(m_selection, {});
    textDidChange();
}

void UITextInputView::paste()
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::optional<std::string> pasted = UIPasteboard::generalPasteboard().string();
    if (!pasted || pasted->empty())
        return;
    unmarkText();
    if (!shouldChangeText(m_selection, *pasted))
        return;
    insertText(*pasted);
}

void UITextInputView::touchesEnded(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (touches.empty() || !pointInside(touches.front().location) || !becomeFirstResponder())
        return;
    unmarkText();
    const CGPoint point = touches.front().location;
    const CGRect area = m_textArea.frame();
    const CGRect label = m_label.frame();
    setSelectedRange({ closestPosition({ point.x - area.x - label.x, point.y - area.y - label.y }), 0 });
}

size_t UITextInputView::closestPosition(CGPoint point) const
{
    const std::vector<size_t> boundaries = characterBoundaries(utf16FromWtf8(m_text));
    if (m_text.empty() || !m_markedText.empty())
        return m_selection.location;
    std::vector<size_t> offsets;
    offsets.reserve(boundaries.size());
    for (size_t boundary : boundaries)
        offsets.push_back(shownOffset(boundary));
    const size_t closest = closestOffsetInLabel(m_label, point, offsets);
    return boundaries[size_t(std::lower_bound(offsets.begin(), offsets.end(), closest) - offsets.begin())];
}

size_t UITextInputView::shownOffset(size_t units) const
{
    const std::string shown = text();
    const std::u16string all = utf16FromWtf8(shown);
    const std::string before = wtf8FromUtf16(all.data(), std::min(units, all.size()));
    return m_secureTextEntry ? bullets(before).size() : before.size();
}

CGRect UITextInputView::caretRectInLabel() const
{
    const size_t markedLength = utf16LengthOfWtf8(m_markedText);
    const size_t position = markedLength ? m_selection.location + markedLength : selectionEnd();
    if (text().empty()) {
        // The label shows the placeholder, if anything: the caret stands where the text would start.
        const CGRect box = m_label.bounds();
        const float line = lineHeight();
        const float x = textAlignment() == NSTextAlignment::Center ? box.width / 2
            : textAlignment() == NSTextAlignment::Right            ? box.width
                                                                   : 0;
        return { x, (box.height - line) / 2, 0, line };
    }
    return vorel::caretRectInLabel(m_label, shownOffset(position));
}

std::optional<CGRect> UITextInputView::caretRect() const
{
    VOREL_ASSERT_MAIN_THREAD();
    std::optional<CGRect> caret = m_selectionView.caretRect();
    if (caret) {
        caret->x += m_textArea.frame().x + m_selectionView.frame().x;
        caret->y += m_textArea.frame().y + m_selectionView.frame().y;
    }
    return caret;
}

void UITextInputView::placeLabel()
{
    const CGRect area = textRect();
    m_textArea.setFrame(area);
    const CGRect label = labelFrame({ area.width, area.height });
    m_label.setFrame(label);
    // A line taller: the caret after a final line break stands below the text.
    m_selectionView.setFrame({ label.x, label.y, label.width, label.height + lineHeight() });
    updateSelectionDisplay();
}

void UITextInputView::updateSelectionDisplay()
{
    if (!isFirstResponder()) {
        m_selectionView.show(std::nullopt, {});
        return;
    }
    const size_t markedLength = utf16LengthOfWtf8(m_markedText);
    // The composition is marked as a selection is, with the caret after it.
    const NSRange marked { m_selection.location, markedLength };
    const NSRange range = markedLength ? marked : m_selection;
    std::vector<CGRect> rects;
    if (range.length)
        rects = rangeRectsInLabel(m_label, shownOffset(range.location), shownOffset(range.end()));
    const bool caretShown = markedLength || !m_selection.length;
    m_selectionView.show(caretShown ? std::optional<CGRect>(caretRectInLabel()) : std::nullopt, std::move(rects));
}

bool UITextInputView::becomeFirstResponder()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (isFirstResponder())
        return true;
    if (!shouldBeginEditing())
        return false;
    UITextInputView* previous = firstResponder();
    if (previous) {
        // The keyboard stays up while the focus moves between text views.
        setFirstResponderView(nullptr);
        previous->unmarkText();
        previous->textDidEndEditing();
        previous->placeLabel();
    }
    setFirstResponderView(this);
    textDidBeginEditing();
    placeLabel();
    if (!previous)
        UIKeyboard::editingDidBegin(keyboardFrame());
    return true;
}

bool UITextInputView::resignFirstResponder()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!isFirstResponder())
        return true;
    setFirstResponderView(nullptr);
    unmarkText();
    textDidEndEditing();
    placeLabel();
    if (!firstResponderView())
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
    placeLabel();
}

} // namespace vorel

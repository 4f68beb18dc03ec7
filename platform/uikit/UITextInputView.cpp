// The editing model shared by text fields and text views, and its display
// through a label that drawViewTree draws (bullets for secure entry).
//
// Places in the text are UTF-16 units; the label's are bytes of what it
// shows. An action maps between them once, where it used to convert the
// whole text again for each character boundary (Home, End and a tap took
// seconds at 10,000 characters), and the keys step by one character with
// ICU instead of finding every boundary of the text. Pinned by
// UITextEditingTest.MovingTheCaretShapesNothingAndAnEditShapesTheTextOnce.
#include "platform/uikit/UITextInputView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/LabelTextPositions.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIPasteboard.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/ValidUtf8.h"
#include "rt2/base/Wtf8.h"

#include <algorithm>
#include <cmath>
#include <unicode/localpointer.h>
#include <unicode/ubrk.h>
#include <utility>
#include <vector>

namespace vorel {

namespace {

// The boundaries between user-perceived characters of a text (UTF-16
// units) around a place, found one step at a time; each unit is one where ICU
// fails.
class CharacterBoundaries {
public:
    explicit CharacterBoundaries(const std::u16string& text)
        : m_length(text.size())
    {
        UErrorCode status = U_ZERO_ERROR;
        m_characters.adoptInstead(
            ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status));
        if (U_FAILURE(status))
            m_characters.adoptInstead(nullptr);
    }

    // The boundary before `at` (0 at the start).
    size_t before(size_t at) const
    {
        at = std::min(at, m_length);
        if (!at)
            return 0;
        if (!m_characters.isValid())
            return at - 1;
        const int32_t found = ubrk_preceding(m_characters.getAlias(), int32_t(at));
        return found == UBRK_DONE ? 0 : size_t(found);
    }
    // The boundary after `at` (the end at the end).
    size_t after(size_t at) const
    {
        if (at >= m_length)
            return m_length;
        if (!m_characters.isValid())
            return at + 1;
        const int32_t found = ubrk_following(m_characters.getAlias(), int32_t(at));
        return found == UBRK_DONE ? m_length : size_t(found);
    }
    // `at` when it is a boundary, else the one before it.
    size_t atOrBefore(size_t at) const
    {
        at = std::min(at, m_length);
        if (!m_characters.isValid() || ubrk_isBoundary(m_characters.getAlias(), int32_t(at)))
            return at;
        return before(at);
    }

private:
    size_t m_length;
    icu::LocalUBreakIteratorPointer m_characters;
};

// The byte offset where the last user-perceived character of `text` starts.
size_t lastCharacterStart(const std::string& text)
{
    const std::u16string units = utf16FromWtf8(text);
    return wtf8OffsetOfUtf16(text, CharacterBoundaries(units).before(units.size()));
}

constexpr std::string_view bullet = "\u2022";

bool startsCharacter(unsigned char c)
{
    return (c & 0xC0) != 0x80;
}

std::string bullets(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size() * bullet.size());
    for (unsigned char c : text) {
        if (startsCharacter(c))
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
    m_affinity = UITextStorageDirection::Forward;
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
    m_affinity = UITextStorageDirection::Forward;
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
    m_affinity = UITextStorageDirection::Forward;
    textDidReplace(range, inserted.size());
    updateDisplay();
}

void UITextInputView::insertText(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    const bool composing = !m_markedText.empty();
    m_markedText.clear();
    if (!replaceByUser(m_selection, std::string(text)) && composing) {
        // The composition went, though nothing took its place.
        updateDisplay();
        textDidChange();
    }
}

bool UITextInputView::replaceByUser(NSRange range, std::string text)
{
    // Text from outside the program (the keyboard, the input method, the
    // clipboard) is not trusted to be valid.
    text = validUtf8(text);
    if (!shouldChangeText(range, text) || (text.empty() && !range.length))
        return false;
    replaceRange(range, text);
    textDidChange();
    return true;
}

void UITextInputView::setMarkedText(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_markedText = validUtf8(text);
    updateDisplay();
    textDidChange();
}

void UITextInputView::unmarkText()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_markedText.empty())
        return;
    const std::string marked = std::exchange(m_markedText, {});
    if (!replaceByUser(m_selection, marked)) {
        updateDisplay();
        textDidChange();
    }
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
    const size_t start = CharacterBoundaries(utf16FromWtf8(m_text)).before(m_selection.location);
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
        range.length = CharacterBoundaries(utf16FromWtf8(m_text)).after(range.location) - range.location;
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
    if (const std::optional<UITextPosition> position = positionAfterKey(key, extend))
        moveCaret(*position, extend);
    return true;
}

std::optional<UITextPosition> UITextInputView::positionAfterKey(UIKey key, bool extend) const
{
    const size_t end = selectionEnd();
    switch (key) {
    case UIKey::Left:
        if (m_selection.length && !extend)
            return UITextPosition { m_selection.location };
        return UITextPosition { CharacterBoundaries(utf16FromWtf8(m_text)).before(end) };
    case UIKey::Right:
        if (m_selection.length && !extend)
            return UITextPosition { m_selection.end() };
        return UITextPosition { CharacterBoundaries(utf16FromWtf8(m_text)).after(end) };
    case UIKey::Home:
    case UIKey::End: {
        // The ends of the caret's line as it is drawn.
        if (m_text.empty())
            return UITextPosition {};
        const LabelTextPosition at = lineBoundaryInLabel(m_label, { shownOffset(end), m_affinity }, key == UIKey::End);
        return UITextPosition { unitsOfShown(at.offset), at.affinity };
    }
    case UIKey::Up:
    case UIKey::Down: {
        // The nearest place on the line above or below; past the first or
        // last line, the text's start or end.
        const CGRect caret = caretRectInLabel();
        const float step = key == UIKey::Up ? -caret.height : caret.height;
        const UITextPosition position = closestPosition({ caret.x, caret.y + caret.height / 2 + step });
        if (caretRectAt(position).y == caret.y)
            return UITextPosition { key == UIKey::Up ? 0 : textLength() };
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

void UITextInputView::moveCaret(UITextPosition position, bool extend)
{
    // Both ends are places in the text already.
    const size_t anchor = extend ? m_anchor : position.location;
    const size_t start = std::min(anchor, position.location);
    m_selection = { start, std::max(anchor, position.location) - start };
    m_anchor = anchor;
    m_affinity = position.affinity;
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
    std::string none;
    if (m_secureTextEntry || !m_markedText.empty() || !m_selection.length || !shouldChangeText(m_selection, none))
        return;
    copy();
    replaceRange(m_selection, none);
    textDidChange();
}

void UITextInputView::paste()
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::optional<std::string> pasted = UIPasteboard::generalPasteboard().string();
    if (!pasted || pasted->empty())
        return;
    unmarkText();
    replaceByUser(m_selection, *pasted);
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
    const UITextPosition at = closestPosition({ point.x - area.x - label.x, point.y - area.y - label.y });
    setSelectedRange({ at.location, 0 });
    if (at.affinity != m_affinity) {
        m_affinity = at.affinity;
        placeLabel();
    }
}

UITextPosition UITextInputView::closestPosition(CGPoint point) const
{
    if (m_text.empty() || !m_markedText.empty())
        return { m_selection.location };
    const LabelTextPosition at = closestPositionInLabel(m_label, point);
    // A boundary of what is shown: of the text's characters too, but for a
    // bullet inside one (a secure text's emoji with its skin tone).
    const size_t location = CharacterBoundaries(utf16FromWtf8(m_text)).atOrBefore(unitsOfShown(at.offset));
    return { location, at.affinity };
}

size_t UITextInputView::shownOffset(size_t units) const
{
    const std::string shown = text();
    const size_t offset = wtf8OffsetOfUtf16(shown, units);
    if (!m_secureTextEntry)
        return offset;
    return size_t(std::count_if(shown.begin(), shown.begin() + std::ptrdiff_t(offset), startsCharacter))
        * bullet.size();
}

size_t UITextInputView::unitsOfShown(size_t offset) const
{
    const std::string shown = text();
    if (!m_secureTextEntry)
        return utf16LengthOfWtf8(std::string_view(shown).substr(0, offset));
    // The text up to as many characters as there are bullets before `offset`.
    size_t characters = offset / bullet.size();
    size_t end = 0;
    for (; end < shown.size(); ++end) {
        if (startsCharacter(shown[end]) && !characters--)
            break;
    }
    return utf16LengthOfWtf8(std::string_view(shown).substr(0, end));
}

CGRect UITextInputView::caretRectAt(UITextPosition position) const
{
    return vorel::caretRectInLabel(m_label, shownOffset(position.location), position.affinity);
}

CGRect UITextInputView::caretRectInLabel() const
{
    const size_t markedLength = utf16LengthOfWtf8(m_markedText);
    const size_t position = markedLength ? m_selection.location + markedLength : selectionEnd();
    if (m_text.empty() && !markedLength) {
        // The label shows the placeholder, if anything: the caret stands where the text would start.
        const CGRect box = m_label.bounds();
        const float line = lineHeight();
        const float x = textAlignment() == NSTextAlignment::Center ? box.width / 2
            : textAlignment() == NSTextAlignment::Right            ? box.width
                                                                   : 0;
        return { x, (box.height - line) / 2, 0, line };
    }
    return caretRectAt({ position, markedLength ? UITextStorageDirection::Forward : m_affinity });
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

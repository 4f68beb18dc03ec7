// The multi-line view: its delegate hears of changes and of the end of
// editing; its content size is measured through the label's layout.
#include "platform/uikit/UITextView.h"

#include "platform/coretext/CTFont.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/Wtf8.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace vorel {

UITextView::UITextView(CGRect frame)
    : UITextInputView(frame)
{
    label().setNumberOfLines(0);
    label().setLineBreakMode(NSLineBreakMode::ByWordWrapping); // every line shows: the view scrolls
    // The text starts at the top and scrolls: what lies outside is cut.
    CALayerStyle style = layer();
    style.masksToBounds = true;
    setLayer(style);
    placeLabel();
}

UITextView::~UITextView() = default;

void UITextView::setContentOffsetY(float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_contentOffsetY = y;
    placeLabel();
}

// The label was as tall as the content: its lines, centred in that height,
// stood lower than the content placed them, by half the open line after a
// final line break and by half the line spacing it adds, so that the last
// lines fell out of the label (a negative spacing shortened it) or below the
// offset that was meant to show them. Now the label is as tall as its own
// lines, and the offset is held in range at every placing, a change of the
// view's size included. Pinned by UITextEditingTest.ATextViewShowsTheCaretsLineAtTheEndAndInTheMiddle
// and UITextEditingTest.ATextViewResizedKeepsItsOffsetInRange.
CGRect UITextView::labelFrame(CGSize)
{
    const UIEdgeInsets inset = m_textContainerInset;
    const float width = std::max(frame().width - inset.left - inset.right, 0.f);
    const float height = std::max(label().sizeThatFits({ width, 0 }).height, lineHeight());
    m_contentOffsetY = std::clamp(m_contentOffsetY, 0.f, maximumContentOffsetY());
    return { inset.left, inset.top - m_contentOffsetY, width, height };
}

float UITextView::maximumContentOffsetY() const
{
    return std::max(0.f, contentSize().height - frame().height);
}

void UITextView::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    UITextInputView::setFrame(frame);
    if (isFirstResponder())
        scrollCaretToVisible();
}

void UITextView::scrollCaretToVisible()
{
    const CGRect caret = caretRectInLabel();
    scrollLineToVisible(caret.y, caret.y + caret.height);
}

void UITextView::scrollLineToVisible(float top, float bottom)
{
    // With the container's insets around the line, as at the text's ends.
    const float end = m_textContainerInset.top + bottom + m_textContainerInset.bottom;
    if (end > m_contentOffsetY + frame().height)
        setContentOffsetY(std::min(end - frame().height, maximumContentOffsetY()));
    else if (top < m_contentOffsetY)
        setContentOffsetY(std::max(0.f, top));
}

void UITextView::touchesBegan(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (touches.empty())
        return;
    m_touchStart = touches.front().location;
    m_touchStartOffsetY = m_contentOffsetY;
    m_dragged = false;
}

void UITextView::touchesMoved(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (touches.empty())
        return;
    // A touch that moves further than a tap's slack is a drag.
    constexpr float slack = 6;
    const float dy = touches.front().location.y - m_touchStart.y;
    const float dx = touches.front().location.x - m_touchStart.x;
    if (!m_dragged && dx * dx + dy * dy <= slack * slack)
        return;
    m_dragged = true;
    const float offset = std::clamp(m_touchStartOffsetY - dy, 0.f, maximumContentOffsetY());
    if (offset != m_contentOffsetY)
        setContentOffsetY(offset);
}

void UITextView::touchesEnded(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!std::exchange(m_dragged, false))
        UITextInputView::touchesEnded(touches);
}

void UITextView::touchesCancelled(const std::vector<UITouch>&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_dragged = false;
}

bool UITextView::scrollWheel(CGSize steps)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float offset
        = std::clamp(m_contentOffsetY - steps.height * UIScrollView::wheelStep, 0.f, maximumContentOffsetY());
    if (offset == m_contentOffsetY)
        return UITextInputView::scrollWheel(steps);
    setContentOffsetY(offset);
    return true;
}

void UITextView::pressReturn()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (enablesReturnKeyAutomatically() && text().empty())
        return;
    if (m_delegate && !m_delegate->textViewShouldChangeTextInRange(*this, selectedRange(), "\n"))
        return;
    insertText("\n");
}

void UITextView::setPlaceholder(std::string placeholder)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_placeholder = std::move(placeholder);
    updateDisplay();
}

void UITextView::setPlaceholderColor(UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_placeholderColor = color;
    updateDisplay();
}

void UITextView::insertTextBackedRun(std::string_view shown, std::string backingText)
{
    VOREL_ASSERT_MAIN_THREAD();
    const size_t start = selectedRange().location;
    replaceRange(selectedRange(), shown);
    const NSRange range { start, selectedRange().location - start };
    auto at = std::find_if(
        m_runs.begin(), m_runs.end(), [&](const UITextBackedRun& run) { return run.range.location >= range.end(); });
    m_runs.insert(at, { range, std::move(backingText) });
}

std::string UITextView::plainTextForRange(NSRange range) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::u16string units = utf16FromWtf8(text());
    range.location = std::min(range.location, units.size());
    range.length = std::min(range.length, units.size() - range.location);
    std::string plain;
    size_t at = range.location;
    for (const UITextBackedRun& run : m_runs) {
        if (run.range.location < at || run.range.end() > range.end())
            continue;
        plain += wtf8FromUtf16(units.data() + at, run.range.location - at);
        plain += run.backingText;
        at = run.range.end();
    }
    plain += wtf8FromUtf16(units.data() + at, range.end() - at);
    return plain;
}

void UITextView::reloadInputViews()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!isFirstResponder())
        return;
    placeInputView();
    if (const std::optional<CGRect> keyboard = keyboardFrame())
        UIKeyboard::show(*keyboard);
    else
        UIKeyboard::hide();
}

void UITextView::setSpacing(float lineSpacing, float paragraphSpacing)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_lineSpacing = lineSpacing;
    m_paragraphSpacing = paragraphSpacing;
}

CGSize UITextView::contentSize() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const float width = frame().width - m_textContainerInset.left - m_textContainerInset.right;
    const std::string shown = text();
    const std::shared_ptr<CTFont> ctFont = font().ctFont();
    float fitted = 0;
    if (ctFont && !shown.empty() && label().text() == shown) {
        // The label's own layout, which drawing and the caret use too: a label
        // made here laid the whole text out again at each call, several times an edit.
        float height = 0;
        for (const CTLine& line : label().layoutLines(ctFont, std::max(width, 1.f)))
            height += line.height();
        // A text ending in a line break still holds a line for the caret.
        if (shown.back() == '\n')
            height += ctFont->lineHeight();
        fitted = std::ceil(height);
    } else {
        // An empty text still holds a line for the caret.
        UILabel measure({ 0, 0, std::max(width, 1.f), 0 });
        measure.setFont(font());
        measure.setNumberOfLines(0);
        measure.setText(shown.empty() || shown.back() == '\n' ? shown + " " : shown);
        fitted = measure.sizeThatFits({ std::max(width, 1.f), 0 }).height;
    }
    // The lines as the label draws them, without spacing: the content held a
    // line spacing the label does not draw, and the offset that showed its end
    // showed blank space below the text.
    const float textHeight = std::max(fitted, lineHeight());
    return { frame().width, std::ceil(textHeight + m_textContainerInset.top + m_textContainerInset.bottom) };
}

void UITextView::scrollToEnd()
{
    VOREL_ASSERT_MAIN_THREAD();
    setContentOffsetY(std::max(0.f, contentSize().height - frame().height));
}

void UITextView::scrollRangeToVisible(NSRange range)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float width = std::max(frame().width - m_textContainerInset.left - m_textContainerInset.right, 1.f);
    UILabel measure({ 0, 0, width, 0 });
    measure.setFont(font());
    measure.setNumberOfLines(0);
    measure.setText(plainTextForRange({ 0, range.end() }) + " ");
    // The range's last line ends where the text up to its end does, as the
    // label draws it; counted in lines of a rounded-up height with the
    // spacing between them, it drifted below the drawn line, by a line every
    // few in a long text.
    const float bottom = measure.sizeThatFits({ width, 0 }).height;
    scrollLineToVisible(std::max(0.f, bottom - font().lineHeight()), bottom);
}

std::optional<CGRect> UITextView::keyboardFrame() const
{
    if (!m_inputView)
        return UITextInputView::keyboardFrame();
    const CGRect screen = UIScreen::mainScreen().bounds();
    const float height = m_inputView->frame().height;
    return CGRect { 0, screen.height - height, screen.width, height };
}

bool UITextView::shouldChangeText(NSRange range, std::string& text)
{
    return !m_delegate || m_delegate->textViewShouldChangeTextInRange(*this, range, text);
}

bool UITextView::shouldBeginEditing()
{
    return !m_delegate || m_delegate->textViewShouldBeginEditing(*this);
}

void UITextView::textDidReplace(NSRange range, size_t length)
{
    // Runs the edit touches are plain text now; those after it move with it.
    std::erase_if(m_runs, [&](const UITextBackedRun& run) {
        return run.range.location < range.end() && range.location < run.range.end();
    });
    for (UITextBackedRun& run : m_runs) {
        if (run.range.location >= range.end())
            run.range.location = run.range.location - range.length + length;
    }
}

void UITextView::updateDisplay()
{
    if (!text().empty() || m_placeholder.empty()) {
        UITextInputView::updateDisplay();
    } else {
        label().setText(m_placeholder);
        label().setTextColor(m_placeholderColor);
    }
    placeLabel();
}

void UITextView::textDidChange()
{
    if (isFirstResponder())
        scrollCaretToVisible();
    if (m_delegate)
        m_delegate->textViewDidChange(*this);
}

void UITextView::placeInputView()
{
    if (!m_inputView || !isFirstResponder()) {
        m_inputWindow.reset();
        return;
    }
    const CGRect frame = *keyboardFrame();
    if (!m_inputWindow) {
        m_inputWindow = std::make_unique<UIWindow>(frame);
        m_inputWindow->setWindowLevel(inputViewWindowLevel);
    }
    m_inputWindow->setFrame(frame);
    for (UIView* shown : std::vector<UIView*>(m_inputWindow->subviews())) {
        if (shown != m_inputView)
            shown->removeFromSuperview();
    }
    m_inputView->setFrame({ 0, 0, frame.width, frame.height });
    m_inputWindow->addSubview(m_inputView);
}

void UITextView::textDidBeginEditing()
{
    placeInputView();
}

void UITextView::textDidEndEditing()
{
    placeInputView();
    if (m_delegate)
        m_delegate->textViewDidEndEditing(*this);
}

} // namespace vorel

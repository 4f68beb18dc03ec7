// The state a control's touches drive. A change of state marks the control's
// display before and after it: what a state shows (a button's image for it)
// may differ in size and place.
#include "platform/uikit/UIControl.h"
#include "rt2/base/MainThread.h"

namespace vorel {

UIControl::UIControl(CGRect frame)
    : UIView(frame)
{
}

void UIControl::setEnabled(bool enabled)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (enabled == m_enabled)
        return;
    setNeedsDisplay();
    m_enabled = enabled;
    // Enabling or disabling during a touch drops the highlight at once, inside the same pair of
    // display marks.
    m_highlighted = false;
    setNeedsDisplay();
}

void UIControl::setSelected(bool selected)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (selected == m_selected)
        return;
    setNeedsDisplay();
    m_selected = selected;
    setNeedsDisplay();
}

void UIControl::setHighlighted(bool highlighted)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (highlighted == m_highlighted)
        return;
    setNeedsDisplay();
    m_highlighted = highlighted;
    setNeedsDisplay();
}

// Combines the flags into one set of bits: a selected control under a touch reports Highlighted
// and Selected together, and one with no flag set reports normal.
uint32_t UIControl::state() const
{
    VOREL_ASSERT_MAIN_THREAD();
    uint32_t state = UIControlStateNormal;
    if (!m_enabled)
        state |= UIControlStateDisabled;
    if (m_highlighted)
        state |= UIControlStateHighlighted;
    if (m_selected)
        state |= UIControlStateSelected;
    return state;
}

void UIControl::touchesBegan(const std::vector<UITouch>&)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A disabled control takes the touch but does not light up.
    setHighlighted(m_enabled);
}

void UIControl::touchesMoved(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The highlight goes when the finger slides out and returns when it slides back in; only the
    // first touch is followed.
    if (m_enabled && !touches.empty())
        setHighlighted(pointInside(touches.front().location));
}

void UIControl::touchesEnded(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    const bool inside = !touches.empty() && pointInside(touches.front().location);
    // The highlight is cleared before touchUpInside(), so the action sees the control's resting
    // state. Whether a disabled control acts is left to the override, as UIButton::tap() checks
    // it.
    setHighlighted(false);
    if (inside)
        touchUpInside();
}

void UIControl::touchesCancelled(const std::vector<UITouch>&)
{
    VOREL_ASSERT_MAIN_THREAD();
    setHighlighted(false);
}

} // namespace vorel

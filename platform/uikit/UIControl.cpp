#include "platform/uikit/UIControl.h"

namespace vorel {

UIControl::UIControl(CGRect frame)
    : UIView(frame)
{
}

void UIControl::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_highlighted = false;
    setNeedsDisplay();
}

void UIControl::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setNeedsDisplay();
}

void UIControl::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

uint32_t UIControl::state() const
{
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
    setHighlighted(m_enabled);
}

void UIControl::touchesMoved(const std::vector<UITouch>& touches)
{
    if (m_enabled && !touches.empty())
        setHighlighted(pointInside(touches.front().location));
}

void UIControl::touchesEnded(const std::vector<UITouch>& touches)
{
    const bool inside = !touches.empty() && pointInside(touches.front().location);
    setHighlighted(false);
    if (inside)
        touchUpInside();
}

void UIControl::touchesCancelled(const std::vector<UITouch>&)
{
    setHighlighted(false);
}

} // namespace vorel

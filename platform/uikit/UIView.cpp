// The view tree: frames relative to the superview, conversion by summing the
// origins up to the root.
#include "platform/uikit/UIView.h"

#include <algorithm>

namespace vorel {

UIView::UIView(CGRect frame)
    : m_frame(frame)
{
}

UIView::~UIView()
{
    removeFromSuperview();
    for (UIView* view : m_subviews)
        view->m_superview = nullptr;
}

void UIView::setFrame(CGRect frame)
{
    m_frame = frame;
}

void UIView::setCenter(CGPoint center)
{
    m_frame.x = center.x - m_frame.width / 2;
    m_frame.y = center.y - m_frame.height / 2;
}

void UIView::addSubview(UIView* view)
{
    if (!view || view == this)
        return;
    view->removeFromSuperview();
    view->m_superview = this;
    m_subviews.push_back(view);
    view->didMoveToSuperview();
}

void UIView::insertSubviewAtIndex(UIView* view, size_t index)
{
    if (!view || view == this)
        return;
    view->removeFromSuperview();
    view->m_superview = this;
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(std::min(index, m_subviews.size())), view);
    view->didMoveToSuperview();
}

void UIView::removeFromSuperview()
{
    if (!m_superview)
        return;
    auto& siblings = m_superview->m_subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_superview = nullptr;
    didMoveToSuperview();
}

UIView* UIView::rootAncestor()
{
    UIView* view = this;
    while (view->m_superview)
        view = view->m_superview;
    return view;
}

CGRect UIView::convertRectToWindow(CGRect rect) const
{
    for (const UIView* view = this; view->m_superview; view = view->m_superview)
        rect = rect.offsetBy(view->m_frame.x, view->m_frame.y);
    return rect;
}

CGRect UIView::convertRectFromWindow(CGRect rect) const
{
    const CGRect origin = convertRectToWindow({});
    return rect.offsetBy(-origin.x, -origin.y);
}

UIView* UIView::findViewByIdentifier(const std::string& identifier)
{
    if (m_identifier == identifier)
        return this;
    for (UIView* view : m_subviews) {
        if (UIView* found = view->findViewByIdentifier(identifier))
            return found;
    }
    return nullptr;
}

} // namespace vorel

// The view tree: frames relative to the superview, conversion by summing the
// origins up to the root (and, for what is drawn and hit, each view's
// transform about its centre). A change that alters pixels reports the area
// before and after the change to the window, whose store redraws only there.
// That area is all the view paints, which may reach past its bounds: the
// store clears only what is marked, so anything painted outside the mark
// stayed on the screen after the view moved (the docked helper button's
// image left a trail of its overhang). Pinned by
// WindowBackingStore.NothingIsLeftWhereWhatAViewPaintsPastItsBoundsWas.
//
// A view hidden or taken out of its tree ends the editing inside it, as
// UIKit's first responder resigns when it leaves the window. Before, a text
// field on a tab or page switched away kept the keys: letters went into the
// hidden box and Return posted it. Pinned by UIResponder.AFieldOutOfViewResigns.
#include "platform/uikit/UIView.h"

#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

// The view's transform as a map of its bounds' points into its superview's.
CGAffineTransform boundsToSuperview(const UIView& view)
{
    const CGRect frame = view.frame();
    const float cx = frame.width / 2;
    const float cy = frame.height / 2;
    const CGAffineTransform t = view.transform();
    // Translate to the centre, transform, translate back, then move to the frame's origin.
    return { t.a, t.b, t.c, t.d, t.a * -cx + t.c * -cy + t.tx + cx + frame.x,
        t.b * -cx + t.d * -cy + t.ty + cy + frame.y };
}

// One axis of a subview (its origin `at` and `size`) after its superview's
// length went from `before` to `length`, as its flexible parts say.
void followAxis(
    float& at, float& size, float before, float length, bool lowFlexible, bool sizeFlexible, bool highFlexible)
{
    if (sizeFlexible) {
        size = std::max(0.f, size + length - before);
        return;
    }
    if (lowFlexible && highFlexible) {
        // Its offset from the middle is kept; a box within a point of the
        // middle (a centre rounded to whole points) is put in it again, so
        // that resizing back and forth does not walk it away.
        float offset = at - (before - size) / 2;
        // A box taller than its superview was held at the start: it was in the middle too.
        if (std::abs(offset) <= 1 || (size > before && at <= 0))
            offset = 0;
        at = std::round((length - size) / 2 + offset);
        // Kept inside when it fits, else from the start, so its top (its title) shows.
        at = size <= length ? std::clamp(at, 0.f, length - size) : 0;
        return;
    }
    if (lowFlexible)
        at += length - before;
}

} // namespace

UIView::UIView(CGRect frame)
    : m_frame(frame)
{
}

UIView::~UIView()
{
    // Editing inside is left alone: ending it would call delegates that may
    // be this view's own, already destroyed parts. A text view ends its own
    // editing as it goes.
    detachFromSuperview();
    for (UIView* view : m_subviews)
        view->m_superview = nullptr;
}

UIView* UIView::viewWithTag(int64_t tag)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_tag == tag)
        return this;
    for (UIView* view : m_subviews) {
        if (UIView* found = view->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

void UIView::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (frame == m_frame)
        return;
    setNeedsDisplay();
    const bool resized = frame.size() != m_frame.size();
    const CGSize old = m_frame.size();
    m_frame = frame;
    if (resized) {
        m_needsLayout = true;
        resizeSubviews(old);
    }
    setNeedsDisplay();
}

void UIView::resizeSubviews(CGSize old)
{
    for (UIView* view : std::vector<UIView*>(m_subviews)) {
        const uint32_t mask = view->m_autoresizingMask;
        if (mask == UIViewAutoresizingNone)
            continue;
        CGRect frame = view->m_frame;
        followAxis(frame.x, frame.width, old.width, m_frame.width, mask & UIViewAutoresizingFlexibleLeftMargin,
            mask & UIViewAutoresizingFlexibleWidth, mask & UIViewAutoresizingFlexibleRightMargin);
        followAxis(frame.y, frame.height, old.height, m_frame.height, mask & UIViewAutoresizingFlexibleTopMargin,
            mask & UIViewAutoresizingFlexibleHeight, mask & UIViewAutoresizingFlexibleBottomMargin);
        view->setFrame(frame);
    }
}

void UIView::setCenter(CGPoint center)
{
    VOREL_ASSERT_MAIN_THREAD();
    setFrame({ center.x - m_frame.width / 2, center.y - m_frame.height / 2, m_frame.width, m_frame.height });
}

void UIView::setHidden(bool hidden)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (hidden == m_hidden)
        return;
    setNeedsDisplay();
    m_hidden = hidden;
    setNeedsDisplay();
    if (hidden)
        resignFirstResponderInside();
}

void UIView::setAlpha(float alpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    setNeedsDisplay();
}

void UIView::setBackgroundColor(UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    setNeedsDisplay();
}

void UIView::setLayer(const CALayerStyle& style)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (style == m_layer)
        return;
    setNeedsDisplay();
    m_layer = style;
    setNeedsDisplay();
}

void UIView::setTransform(CGAffineTransform transform)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (transform == m_transform)
        return;
    setNeedsDisplay();
    m_transform = transform;
    setNeedsDisplay();
}

void UIView::addSubview(UIView* view)
{
    VOREL_ASSERT_MAIN_THREAD();
    attachSubview(view, m_subviews.size());
}

void UIView::insertSubviewAtIndex(UIView* view, size_t index)
{
    VOREL_ASSERT_MAIN_THREAD();
    attachSubview(view, index);
}

void UIView::attachSubview(UIView* view, size_t index)
{
    if (!view || view == this)
        return;
    UIView* formerRoot = view->m_superview ? view->rootAncestor() : nullptr;
    view->detachFromSuperview();
    view->m_superview = this;
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(std::min(index, m_subviews.size())), view);
    view->setNeedsDisplay();
    view->didMoveToSuperview();
    if (formerRoot && rootAncestor() != formerRoot)
        view->resignFirstResponderInside();
}

void UIView::bringSubviewToFront(UIView* view)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto found = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (found == m_subviews.end())
        return;
    m_subviews.erase(found);
    m_subviews.push_back(view);
    view->setNeedsDisplay();
}

void UIView::removeFromSuperview()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_superview)
        return;
    detachFromSuperview();
    resignFirstResponderInside();
}

void UIView::detachFromSuperview()
{
    if (!m_superview)
        return;
    setNeedsDisplay();
    auto& siblings = m_superview->m_subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_superview = nullptr;
    didMoveToSuperview();
}

void UIView::resignFirstResponderInside()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView* editing = s_firstResponderView;
    if (editing && editing->isDescendantOfView(this))
        editing->resignFirstResponder();
}

UIView* UIView::rootAncestor()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView* view = this;
    while (view->m_superview)
        view = view->m_superview;
    return view;
}

bool UIView::isDescendantOfView(const UIView* view) const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const UIView* current = this; current; current = current->m_superview) {
        if (current == view)
            return true;
    }
    return false;
}

CGRect UIView::convertRectToWindow(CGRect rect) const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const UIView* view = this; view->m_superview; view = view->m_superview)
        rect = rect.offsetBy(view->m_frame.x, view->m_frame.y);
    return rect;
}

CGRect UIView::convertRectFromWindow(CGRect rect) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect origin = convertRectToWindow({});
    return rect.offsetBy(-origin.x, -origin.y);
}

CGRect UIView::visibleRectInRoot(CGRect rect) const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const UIView* view = this; view->m_superview; view = view->m_superview)
        rect = boundsToSuperview(*view).applyToRect(rect);
    return rect;
}

CGPoint UIView::convertPointFromRoot(CGPoint point) const
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<const UIView*> chain;
    for (const UIView* view = this; view->m_superview; view = view->m_superview)
        chain.push_back(view);
    for (auto view = chain.rbegin(); view != chain.rend(); ++view)
        point = boundsToSuperview(**view).inverted().apply(point);
    return point;
}

CGPoint UIView::convertPointToSuperview(CGPoint point) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return boundsToSuperview(*this).apply(point);
}

UIView* UIView::findViewByIdentifier(const std::string& identifier)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_identifier == identifier)
        return this;
    for (UIView* view : m_subviews) {
        if (UIView* found = view->findViewByIdentifier(identifier))
            return found;
    }
    return nullptr;
}

CGRect CALayerStyle::shadowRect(CGRect bounds) const
{
    if (!(shadowOpacity > 0))
        return {};
    const float spread = shadowRadius > 0 ? shadowRadius : 0;
    return { bounds.x + shadowOffset.width - spread, bounds.y + shadowOffset.height - spread, bounds.width + 2 * spread,
        bounds.height + 2 * spread };
}

// Hidden views, views too faint to paint and views under a map that cannot
// be undone (ViewPainter passes them over) add nothing, and a view that clips
// ends the walk: marking a view visits no more views than the next redraw
// paints.
CGRect UIView::paintedArea() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect box = bounds();
    if (m_layer.masksToBounds)
        return box;
    CGRect area = unionRects(unionRects(box, m_layer.shadowRect(box)), contentPaintedRect());
    for (const UIView* view : m_subviews) {
        const CGAffineTransform map = boundsToSuperview(*view);
        if (view->m_hidden || view->m_alpha < 0.01f || !map.isInvertible())
            continue;
        area = unionRects(area, map.applyToRect(view->paintedArea()));
    }
    return area;
}

// Marked in the tree's root and in every view on the way that keeps a drawing
// of its own subtree (one drawn with drawViewTree inside a window). An
// ancestor that clips to its bounds cuts the mark there, so a long scrolled
// view marks no more than its scroll view shows.
void UIView::setNeedsDisplay()
{
    VOREL_ASSERT_MAIN_THREAD();
    CGRect rect = paintedArea();
    for (UIView* view = this;; view = view->m_superview) {
        if (!view->m_superview) {
            view->invalidateRect(rect);
            return;
        }
        if (view->m_store)
            view->invalidateRect(rect);
        // Under a map that cannot be undone the view paints nothing: there is nothing to mark.
        const CGAffineTransform map = boundsToSuperview(*view);
        if (!map.isInvertible())
            return;
        rect = map.applyToRect(rect);
        const UIView* superview = view->m_superview;
        if (superview->m_layer.masksToBounds && !intersectRects(rect, superview->bounds(), rect))
            return;
    }
}

void UIView::invalidateRect(CGRect rect)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_dirty = unionRects(m_dirty, rect);
}

void UIView::layoutIfNeeded()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_needsLayout) {
        m_needsLayout = false;
        if (m_viewDelegate)
            m_viewDelegate->viewLayoutWillRun();
        layoutSubviews();
        if (m_viewDelegate)
            m_viewDelegate->viewLayoutDidRun();
    }
    // A copy: layout may add or remove subviews.
    const std::vector<UIView*> subviews = m_subviews;
    for (UIView* view : subviews)
        view->layoutIfNeeded();
}

bool UIView::pointInside(CGPoint point) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return rectContainsPoint(bounds(), point);
}

UIView* UIView::hitTest(CGPoint point)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_hidden || m_alpha < 0.01f || !m_userInteractionEnabled)
        return nullptr;
    const bool inside = pointInside(point);
    if (!inside && m_layer.masksToBounds)
        return nullptr;
    for (auto view = m_subviews.rbegin(); view != m_subviews.rend(); ++view) {
        // A view that shows nothing (its map cannot be undone) takes no touch.
        const CGAffineTransform map = boundsToSuperview(**view);
        if (!map.isInvertible())
            continue;
        if (UIView* hit = (*view)->hitTest(map.inverted().apply(point)))
            return hit;
    }
    return inside ? this : nullptr;
}

UIResponder* UIView::nextResponder() const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_viewDelegate)
        return m_viewDelegate;
    return m_superview;
}

UIView* UIView::scrollStandIn(CGPoint point)
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_viewDelegate ? m_viewDelegate->scrollStandIn(point) : nullptr;
}

std::vector<UITouch> UIView::touchesForNextResponder(const std::vector<UITouch>& touches) const
{
    if (m_viewDelegate || !m_superview)
        return touches;
    const CGAffineTransform map = boundsToSuperview(*this);
    std::vector<UITouch> converted = touches;
    for (UITouch& touch : converted)
        touch.location = map.apply(touch.location);
    return converted;
}

void UIView::drawContent(cairo_t*, float) const { }

} // namespace vorel

// The content view sits at minus the content offset, so the content's point
// (x, y) shows at (x - offset.x, y - offset.y) of the bounds. Only the touch
// that went down first drives the content; others pass through untouched.
#include "platform/uikit/UIScrollView.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

// Where a drag past an end shows the content: half the overshoot when the view bounces.
float rubberBand(float proposed, float minimum, float maximum, bool bounces)
{
    if (proposed < minimum)
        return bounces ? minimum + (proposed - minimum) / 2 : minimum;
    if (proposed > maximum)
        return bounces ? maximum + (proposed - maximum) / 2 : maximum;
    return proposed;
}

UIEdgeInsets addInsets(UIEdgeInsets a, UIEdgeInsets b)
{
    return { a.top + b.top, a.left + b.left, a.bottom + b.bottom, a.right + b.right };
}

// The nearest whole page of `offset` counted from `origin`, within [first, last].
float pageOffset(float offset, float origin, float page, int shift, float minimum, float maximum)
{
    if (page <= 0)
        return std::clamp(offset, minimum, std::max(minimum, maximum));
    const float index = std::round((offset - origin) / page) + float(shift);
    return std::clamp(origin + index * page, minimum, std::max(minimum, maximum));
}

} // namespace

UIScrollView::UIScrollView(CGRect frame)
    : UIView(frame)
{
    CALayerStyle style = layer();
    style.masksToBounds = true;
    setLayer(style);
    UIView::addSubview(&m_contentView);
    placeContent();
}

UIScrollView::~UIScrollView() = default;

template <typename Call> void UIScrollView::forEachAccessory(Call call)
{
    // A copy: an accessory's action may remove accessories.
    for (UIScrollViewAccessory* accessory : std::vector<UIScrollViewAccessory*>(m_accessories)) {
        if (std::find(m_accessories.begin(), m_accessories.end(), accessory) != m_accessories.end())
            call(*accessory);
    }
}

void UIScrollView::setContentSize(CGSize size)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!(size.width >= 0))
        size.width = 0;
    if (!(size.height >= 0))
        size.height = 0;
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    forEachAccessory([](UIScrollViewAccessory& accessory) { accessory.placeInScrollView(); });
    if (keepOffsetInRange())
        return;
    placeContent();
    visibleAreaDidChange();
}

bool UIScrollView::keepOffsetInRange()
{
    // As the platform's: content or a view that changed size while nobody
    // drags it leaves the offset in range, so a list that shrank still shows
    // its end and a view made taller shows its top again.
    const CGPoint inRange = m_dragging ? m_contentOffset : clampedOffset(m_contentOffset);
    if (inRange == m_contentOffset)
        return false;
    m_contentOffset = inRange;
    offsetDidChange(false);
    return true;
}

void UIScrollView::setContentOffset(CGPoint offset)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || offset == m_contentOffset)
        return;
    m_contentOffset = offset;
    offsetDidChange(false);
}

void UIScrollView::offsetDidChange(bool byUser)
{
    placeContent();
    if (m_pagingEnabled)
        resignFirstResponderOutOfView();
    visibleAreaDidChange();
    forEachAccessory([byUser](UIScrollViewAccessory& accessory) { accessory.contentOffsetDidChange(byUser); });
    if (m_delegate)
        m_delegate->scrollViewDidScroll(*this);
}

void UIScrollView::setContentInset(UIEdgeInsets inset)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_contentInset = inset;
}

UIEdgeInsets UIScrollView::adjustedContentInset() const
{
    VOREL_ASSERT_MAIN_THREAD();
    UIEdgeInsets inset = m_contentInset;
    for (const UIScrollViewAccessory* accessory : m_accessories)
        inset = addInsets(inset, accessory->insetContribution());
    return inset;
}

CGPoint UIScrollView::minimumContentOffset() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const UIEdgeInsets inset = adjustedContentInset();
    return { -inset.left, -inset.top };
}

CGPoint UIScrollView::maximumContentOffset() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const UIEdgeInsets inset = adjustedContentInset();
    const CGPoint minimum = minimumContentOffset();
    return { std::max(minimum.x, m_contentSize.width + inset.right - frame().width),
        std::max(minimum.y, m_contentSize.height + inset.bottom - frame().height) };
}

bool UIScrollView::scrollsHorizontally() const
{
    return m_alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool UIScrollView::scrollsVertically() const
{
    return m_alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

CGPoint UIScrollView::restingOffset(CGPoint offset) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGPoint minimum = minimumContentOffset();
    const CGPoint maximum = maximumContentOffset();
    if (m_pagingEnabled) {
        return { pageOffset(offset.x, minimum.x, frame().width, 0, minimum.x, maximum.x),
            pageOffset(offset.y, minimum.y, frame().height, 0, minimum.y, maximum.y) };
    }
    return clampedOffset(offset);
}

CGPoint UIScrollView::clampedOffset(CGPoint offset) const
{
    const CGPoint minimum = minimumContentOffset();
    const CGPoint maximum = maximumContentOffset();
    return { std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y) };
}

void UIScrollView::addAccessory(UIScrollViewAccessory* accessory)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!accessory || std::find(m_accessories.begin(), m_accessories.end(), accessory) != m_accessories.end())
        return;
    m_accessories.push_back(accessory);
}

void UIScrollView::removeAccessory(UIScrollViewAccessory* accessory)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::erase(m_accessories, accessory);
}

bool UIScrollView::scrollWheel(CGSize steps)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_dragging && m_scrollEnabled)
        return true;
    // As a browser's: the part of the turn this view cannot follow (an axis
    // it does not scroll on, or an end it rests at that way) goes on to the
    // scroll view around it. (Before, only an axis it did not scroll on went
    // on, and a list at its top kept the turn that should have moved the page
    // back up; pinned by ScrollFixture.AWheelTurnAnInnerViewCannotFollowMovesThePage.)
    const CGPoint before = m_contentOffset;
    scrollByWheel(steps);
    const CGSize passed { m_contentOffset.x != before.x ? 0 : steps.width,
        m_contentOffset.y != before.y ? 0 : steps.height };
    const bool moved = m_contentOffset != before;
    if (passed.width == 0 && passed.height == 0)
        return moved;
    return UIView::scrollWheel(passed) || moved;
}

void UIScrollView::scrollByWheel(CGSize steps)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_scrollEnabled || m_dragging || !std::isfinite(steps.width) || !std::isfinite(steps.height))
        return;
    CGPoint target = m_contentOffset;
    const CGPoint minimum = minimumContentOffset();
    const CGPoint maximum = maximumContentOffset();
    if (m_pagingEnabled) {
        // One page per turn, whatever the size of the turn.
        const auto turn = [](float step) { return step > 0 ? -1 : step < 0 ? 1 : 0; };
        target.x = pageOffset(target.x, minimum.x, frame().width, turn(steps.width), minimum.x, maximum.x);
        target.y = pageOffset(target.y, minimum.y, frame().height, turn(steps.height), minimum.y, maximum.y);
    } else {
        target.x = std::clamp(target.x - steps.width * wheelStep, minimum.x, maximum.x);
        target.y = std::clamp(target.y - steps.height * wheelStep, minimum.y, maximum.y);
    }
    if (!scrollsHorizontally())
        target.x = m_contentOffset.x;
    // A turn towards the end that the end stops, as a drag past it would pull the content.
    const bool pastEnd = scrollsVertically() && !m_pagingEnabled && steps.height < 0
        && m_contentOffset.y - steps.height * wheelStep > maximum.y;
    if (!scrollsVertically())
        target.y = m_contentOffset.y;
    if (target != m_contentOffset) {
        m_contentOffset = target;
        offsetDidChange(true);
        if (m_delegate)
            m_delegate->scrollViewDidEndDecelerating(*this);
    }
    if (pastEnd)
        forEachAccessory([](UIScrollViewAccessory& accessory) { accessory.wheelDidTurnPastEnd(); });
}

void UIScrollView::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    const bool resized = frame.size() != this->frame().size();
    UIView::setFrame(frame);
    if (!resized)
        return;
    placeContent();
    forEachAccessory([](UIScrollViewAccessory& accessory) { accessory.placeInScrollView(); });
    // (Before, only a change of the content's size did: a page scrolled down
    // in a low window and then given a tall one kept its top out of reach;
    // pinned by ScrollFixture.AResizeOutsideADragBringsTheOffsetBackInRange.)
    if (keepOffsetInRange())
        return;
    visibleAreaDidChange();
}

// A page turned away keeps its views in the content: the text view editing
// there resigns once none of it shows (a drag that turns no page keeps it).
// Before, the sign-in card's account field took the keys typed on the next
// page. Pinned by UIResponder.AFieldOutOfViewResigns.
void UIScrollView::resignFirstResponderOutOfView()
{
    UIView* editing = firstResponderView();
    if (!editing || !editing->isDescendantOfView(&m_contentView))
        return;
    const CGRect shown = convertRectToWindow(bounds());
    CGRect overlap;
    if (!intersectRects(editing->convertRectToWindow(editing->bounds()), shown, overlap))
        editing->resignFirstResponder();
}

void UIScrollView::placeContent()
{
    m_contentView.setFrame({ -m_contentOffset.x, -m_contentOffset.y, std::max(m_contentSize.width, frame().width),
        std::max(m_contentSize.height, frame().height) });
}

bool UIScrollView::isDragTranslation(CGPoint translation) const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_scrollEnabled)
        return false;
    return (scrollsHorizontally() && std::fabs(translation.x) >= dragSlop)
        || (scrollsVertically() && std::fabs(translation.y) >= dragSlop);
}

void UIScrollView::touchesBegan(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_touch || touches.empty() || !m_scrollEnabled)
        return;
    m_touch = touches.front().identifier;
    m_touchStart = touches.front().location;
    m_offsetAtTouch = m_contentOffset;
    m_dragging = false;
}

void UIScrollView::touchesMoved(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto touch = std::find_if(
        touches.begin(), touches.end(), [&](const UITouch& t) { return m_touch && t.identifier == *m_touch; });
    if (touch == touches.end())
        return;
    const float dx = touch->location.x - m_touchStart.x;
    const float dy = touch->location.y - m_touchStart.y;
    if (!m_dragging) {
        if (!isDragTranslation({ dx, dy }))
            return;
        m_dragging = true;
        if (m_delegate)
            m_delegate->scrollViewWillBeginDragging(*this);
    }
    const CGPoint minimum = minimumContentOffset();
    const CGPoint maximum = maximumContentOffset();
    CGPoint offset = m_contentOffset;
    if (scrollsHorizontally())
        offset.x = rubberBand(m_offsetAtTouch.x - dx, minimum.x, maximum.x, m_bounces);
    if (scrollsVertically())
        offset.y = rubberBand(m_offsetAtTouch.y - dy, minimum.y, maximum.y, m_bounces);
    if (offset == m_contentOffset)
        return;
    m_contentOffset = offset;
    offsetDidChange(true);
}

void UIScrollView::touchesEnded(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto touch = std::find_if(
        touches.begin(), touches.end(), [&](const UITouch& t) { return m_touch && t.identifier == *m_touch; });
    if (touch == touches.end())
        return;
    m_touch.reset();
    if (!m_dragging) {
        didTap(touch->location);
        return;
    }
    m_dragging = false;
    // The accessories may take room (a header that starts refreshing) before the content settles.
    forEachAccessory([](UIScrollViewAccessory& accessory) { accessory.dragDidEnd(); });
    CGPoint target = restingOffset(m_contentOffset);
    if (m_pagingEnabled) {
        const CGPoint minimum = minimumContentOffset();
        const CGPoint maximum = maximumContentOffset();
        const CGPoint start = restingOffset(m_offsetAtTouch);
        const float dx = touch->location.x - m_touchStart.x;
        const float dy = touch->location.y - m_touchStart.y;
        // A swipe turns at least one page from where it began.
        if (target.x == start.x && std::fabs(dx) >= pageSwipeDistance)
            target.x = pageOffset(start.x, minimum.x, frame().width, dx < 0 ? 1 : -1, minimum.x, maximum.x);
        if (target.y == start.y && std::fabs(dy) >= pageSwipeDistance)
            target.y = pageOffset(start.y, minimum.y, frame().height, dy < 0 ? 1 : -1, minimum.y, maximum.y);
    }
    settle(target);
}

void UIScrollView::touchesCancelled(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto touch = std::find_if(
        touches.begin(), touches.end(), [&](const UITouch& t) { return m_touch && t.identifier == *m_touch; });
    if (touch == touches.end())
        return;
    m_touch.reset();
    if (!m_dragging)
        return;
    m_dragging = false;
    settle(restingOffset(m_contentOffset));
}

void UIScrollView::settle(CGPoint target)
{
    const bool decelerate = target != m_contentOffset;
    if (m_delegate)
        m_delegate->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate)
        return;
    m_contentOffset = target;
    offsetDidChange(false);
    if (m_delegate)
        m_delegate->scrollViewDidEndDecelerating(*this);
}

} // namespace vorel

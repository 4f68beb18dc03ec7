#include "platform/uikit/UIPageLayout.h"

#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIView.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cmath>

namespace vorel::UIPageLayout {

namespace {

// Within this of an edge, a part keeps to that edge (a bar, a button along the bottom).
constexpr float edgeSlop = 20;
// A part longer than this share of the view follows the view's length.
constexpr float longShare = 0.6f;
// A part whose margins differ by at most this share of the view stands in the middle (a card).
constexpr float middleShare = 0.1f;

// The autoresizing of a part from `at` to `at + size` along an axis of `length`.
uint32_t followOneAxis(
    float at, float size, float length, uint32_t lowMargin, uint32_t flexibleSize, uint32_t highMargin)
{
    const float low = at;
    const float high = length - (at + size);
    const bool atLow = low <= edgeSlop;
    const bool atHigh = high <= edgeSlop;
    if (atLow && atHigh)
        return flexibleSize;
    if (atHigh)
        return lowMargin;
    if (atLow)
        return UIViewAutoresizingNone;
    if (size >= length * longShare)
        return flexibleSize;
    if (std::abs(low - high) <= length * middleShare)
        return lowMargin | highMargin;
    // Stacked content: it keeps its place from the start.
    return UIViewAutoresizingNone;
}

} // namespace

CGRect column(CGRect box)
{
    const float width = std::min(box.width, phoneWidth);
    return { box.x + std::round((box.width - width) / 2), box.y, width, box.height };
}

UIView* besideColumn(UIView& side, UIView& column, CGPoint point)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (column.isHidden() || !column.isDescendantOfView(&side))
        return nullptr;
    const CGRect box = column.convertRectToWindow(column.bounds());
    const CGRect at = side.convertRectToWindow({ point.x, point.y, 0, 0 });
    const bool beside = at.x < box.x || at.x >= box.x + box.width;
    if (!beside || box.width < 1 || at.y < box.y || at.y >= box.y + box.height)
        return nullptr;
    // (Before, the sides took the wheel and drags and nothing moved; pinned
    // by UIPageLayoutTest.TheSidesOfAPagesColumnScrollItAndTakeNoTap and the
    // screen sweep.) Just inside the nearer edge, at the same height; when
    // nothing there scrolls (a list inset from the edge), the column's middle.
    UIView* edgeHit = nullptr;
    for (const float x : { std::clamp(at.x, box.x + 0.5f, box.x + box.width - 0.5f), box.x + box.width / 2 }) {
        UIView* hit = column.hitTest(column.convertPointFromRoot({ x, at.y }));
        edgeHit = edgeHit ? edgeHit : hit;
        for (UIView* view = hit; view; view = view == &column ? nullptr : view->superview()) {
            if (dynamic_cast<UIScrollView*>(view))
                return hit;
        }
    }
    return edgeHit ? edgeHit : &column;
}

bool isDrawnForPhone(const UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGSize size = view.frame().size();
    // A scroll view's parts are its content, not laid out to its box.
    return size.width == phoneWidth && size.height >= minimumPageHeight && !dynamic_cast<const UIScrollView*>(&view);
}

void followPhoneDesign(UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect box = view.bounds();
    for (UIView* part : view.subviews()) {
        const CGRect frame = part->frame();
        part->setAutoresizingMask(followOneAxis(frame.x, frame.width, box.width, UIViewAutoresizingFlexibleLeftMargin,
                                      UIViewAutoresizingFlexibleWidth, UIViewAutoresizingFlexibleRightMargin)
            | followOneAxis(frame.y, frame.height, box.height, UIViewAutoresizingFlexibleTopMargin,
                UIViewAutoresizingFlexibleHeight, UIViewAutoresizingFlexibleBottomMargin));
    }
}

} // namespace vorel::UIPageLayout

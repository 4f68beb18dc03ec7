// Every SDK screen in a window of 960x540, of 1280x720 and of 375x667: each
// scroll view that has more to show holds all it shows within the range a
// drag reaches, and a drag that starts on whatever lies in the middle of it
// (a row, a button, a label, a list inside it) moves it, as does a wheel turn
// there when it scrolls up and down.
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextInputView.h"
#include "tests/host/SdkScreenCatalog.h"

#include <gtest/gtest.h>
#include <sstream>

namespace vorel::test {
namespace {

// Points a frame may be off.
constexpr float slop = 1;

bool showsSomething(const UIView& view)
{
    if (auto* label = dynamic_cast<const UILabel*>(&view))
        return !label->text().empty();
    return dynamic_cast<const UIButton*>(&view) || dynamic_cast<const UIImageView*>(&view)
        || dynamic_cast<const UITextInputView*>(&view);
}

std::string describe(CGRect r)
{
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
    return out.str();
}

bool isWithin(const UIView* view, const UIView* other)
{
    for (; view; view = view->superview()) {
        if (view == other)
            return true;
    }
    return false;
}

void collectScrollViews(UIView& view, std::vector<UIScrollView*>& found)
{
    if (view.isHidden() || view.alpha() < 0.01f || view.frame().width <= 0 || view.frame().height <= 0)
        return;
    if (auto* scroll = dynamic_cast<UIScrollView*>(&view))
        found.push_back(scroll);
    for (UIView* sub : view.subviews())
        collectScrollViews(*sub, found);
}

// What `scroll` shows lies in the area its offsets reach: from the smallest
// offset to the largest plus the view's size.
void checkContentReachable(UIScrollView& scroll, UIView& view)
{
    if (view.isHidden() || view.alpha() < 0.01f)
        return;
    if (&view != &scroll.contentView() && showsSomething(view) && view.frame().width > 0 && view.frame().height > 0) {
        // What shows of it: a view that clips its subviews (a ribbon on a corner) cuts them.
        CGRect rect = view.convertRectToWindow(view.bounds());
        for (const UIView* up = view.superview(); up && up != &scroll.contentView(); up = up->superview()) {
            CGRect cut;
            if (up->layer().masksToBounds && intersectRects(rect, up->convertRectToWindow(up->bounds()), cut))
                rect = cut;
        }
        const CGRect content = scroll.contentView().convertRectToWindow(scroll.contentView().bounds());
        const CGPoint minimum = scroll.minimumContentOffset();
        const CGPoint maximum = scroll.maximumContentOffset();
        const CGRect reach { content.x + minimum.x, content.y + minimum.y, maximum.x - minimum.x + scroll.frame().width,
            maximum.y - minimum.y + scroll.frame().height };
        EXPECT_TRUE(rect.x >= reach.x - slop && rect.y >= reach.y - slop
            && rect.x + rect.width <= reach.x + reach.width + slop
            && rect.y + rect.height <= reach.y + reach.height + slop)
            << view.identifier() << " at " << describe(rect) << " lies outside what " << scroll.identifier()
            << " scrolls to, " << describe(reach);
    }
    if (dynamic_cast<UIButton*>(&view) || dynamic_cast<UIScrollView*>(&view))
        return;
    for (UIView* sub : view.subviews())
        checkContentReachable(scroll, *sub);
}

// A drag of 60 points from the middle of what `scroll` shows moves it.
void checkDragScrolls(UIScrollView& scroll)
{
    const CGPoint minimum = scroll.minimumContentOffset();
    const CGPoint maximum = scroll.maximumContentOffset();
    const bool vertical = maximum.y > minimum.y + slop;
    if (!scroll.isScrollEnabled() || (!vertical && maximum.x <= minimum.x + slop))
        return;
    CGRect shown = scroll.convertRectToWindow(scroll.bounds());
    for (UIView* up = scroll.superview(); up; up = up->superview()) {
        CGRect cut;
        if (up->layer().masksToBounds && intersectRects(shown, up->convertRectToWindow(up->bounds()), cut))
            shown = cut;
    }
    const CGPoint start { shown.x + shown.width / 2, shown.y + shown.height / 2 };
    auto& application = UIApplication::sharedApplication();
    const auto [window, hit] = application.hitTestWindows(start);
    if (!hit || !isWithin(hit, &scroll))
        return; // covered: another view's drag
    const CGPoint before = scroll.contentOffset();
    // Towards the end, or back from it when the view rests there.
    const CGPoint offset = scroll.contentOffset();
    const float towards = (vertical ? offset.y < maximum.y - slop : offset.x < maximum.x - slop) ? -60 : 60;
    const CGSize by = vertical ? CGSize { 0, towards } : CGSize { towards, 0 };
    application.sendTouches(UITouchPhase::Began, { { 93, start, 0 } }, nullptr);
    for (int step = 1; step <= 4; ++step)
        application.sendTouches(UITouchPhase::Moved,
            { { 93, { start.x + by.width * step / 4, start.y + by.height * step / 4 }, 0 } }, nullptr);
    EXPECT_NE(before, scroll.contentOffset())
        << "a drag from " << hit->identifier() << " leaves " << scroll.identifier() << " where it was";
    application.sendTouches(UITouchPhase::Ended, { { 93, { start.x + by.width, start.y + by.height }, 0 } }, nullptr);
    if (!vertical)
        return;
    // And a wheel turn over whatever lies there now, towards the end or back from it.
    const CGPoint dragged = scroll.contentOffset();
    const auto [wheelWindow, under] = application.hitTestWindows(start);
    application.sendWheel(start, { 0, dragged.y < maximum.y - slop ? -1.0f : 1.0f }, nullptr);
    EXPECT_NE(dragged, scroll.contentOffset()) << "a wheel turn over " << (under ? under->identifier() : "nothing")
                                               << " leaves " << scroll.identifier() << " where it was";
}

class SdkScreenDrag : public testing::TestWithParam<CGSize> { };

TEST_P(SdkScreenDrag, EveryScrollingPageScrollsUnderADragFromWhatItShows)
{
    SdkScreenCatalog catalog(VOREL_HOST_BUNDLE, GetParam());
    for (const SdkScreenCatalog::Screen& screen : SdkScreenCatalog::screens()) {
        SCOPED_TRACE(screen.name);
        catalog.open(screen);
        std::vector<UIScrollView*> scrollViews;
        for (UIWindow* window : UIApplication::sharedApplication().windows()) {
            if (!window->isHidden())
                collectScrollViews(*window, scrollViews);
        }
        // Inner ones first: a drag of a paging view around them turns them out of view.
        for (auto inner = scrollViews.rbegin(); inner != scrollViews.rend(); ++inner) {
            UIScrollView* scroll = *inner;
            SCOPED_TRACE(scroll->identifier());
            checkContentReachable(*scroll, scroll->contentView());
            checkDragScrolls(*scroll);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeWindows, SdkScreenDrag,
    testing::Values(CGSize { 960, 540 }, CGSize { 1280, 720 }, CGSize { 375, 667 }),
    [](const testing::TestParamInfo<CGSize>& info) {
        return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
    });

} // namespace
} // namespace vorel::test

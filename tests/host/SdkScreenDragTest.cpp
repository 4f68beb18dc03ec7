// Every SDK screen in a window of 960x540, of 1280x720 and of 375x667: each
// scroll view that has more to show holds all it shows within the range a
// drag reaches, and a drag that starts on whatever lies in the middle of it
// (a row, a button, a label, a list inside it) moves it, as does a wheel turn
// there when it scrolls up and down. Every page, as opened and after a
// resize, goes from its top to its end and back under the wheel turned
// anywhere over it (over the lists in it too) and beside its column, and a
// drag beside its column moves it.
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextInputView.h"
#include "tests/host/SdkScreenCatalog.h"

#include <cmath>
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

// The part of `scroll` its clipping superviews show, in the window's
// points; empty when they show none of it (a page a pager turned aside).
CGRect shownRect(UIScrollView& scroll)
{
    CGRect shown = scroll.convertRectToWindow(scroll.bounds());
    for (UIView* up = scroll.superview(); up; up = up->superview()) {
        CGRect cut;
        if (!up->layer().masksToBounds)
            continue;
        if (!intersectRects(shown, up->convertRectToWindow(up->bounds()), cut))
            return {};
        shown = cut;
    }
    return shown;
}

// A touch (93) down at `start` (window points), moved by `by` in four steps and held there.
void touchAndMove(CGPoint start, CGSize by)
{
    auto& application = UIApplication::sharedApplication();
    application.sendTouches(UITouchPhase::Began, { { 93, start, 0 } }, nullptr);
    for (int step = 1; step <= 4; ++step)
        application.sendTouches(UITouchPhase::Moved,
            { { 93, { start.x + by.width * step / 4, start.y + by.height * step / 4 }, 0 } }, nullptr);
}

// Whether `view` lies in a list inside `scroll` that scrolls that way itself
// (a folded one), which takes a drag or a wheel turn there first.
bool inListOfItsOwn(UIView& view, UIScrollView& scroll, bool vertical)
{
    for (UIView* up = &view; up && up != &scroll; up = up->superview()) {
        auto* inner = dynamic_cast<UIScrollView*>(up);
        if (inner && inner->isDragTranslation(vertical ? CGPoint { 0, 60 } : CGPoint { 60, 0 }))
            return true;
    }
    return false;
}

// A drag of 60 points from the middle of what `scroll` shows moves it.
void checkDragScrolls(UIScrollView& scroll)
{
    const CGPoint minimum = scroll.minimumContentOffset();
    const CGPoint maximum = scroll.maximumContentOffset();
    const bool vertical = maximum.y > minimum.y + slop;
    if (!scroll.isScrollEnabled() || (!vertical && maximum.x <= minimum.x + slop))
        return;
    const CGRect shown = shownRect(scroll);
    const CGPoint start { shown.x + shown.width / 2, shown.y + shown.height / 2 };
    auto& application = UIApplication::sharedApplication();
    const auto [window, hit] = application.hitTestWindows(start);
    if (!hit || !isWithin(hit, &scroll))
        return; // covered: another view's drag
    if (inListOfItsOwn(*hit, scroll, vertical))
        return; // the drag is the list's
    const CGPoint before = scroll.contentOffset();
    // Towards the end, or back from it when the view rests there.
    const CGPoint offset = scroll.contentOffset();
    const float towards = (vertical ? offset.y < maximum.y - slop : offset.x < maximum.x - slop) ? -60 : 60;
    const CGSize by = vertical ? CGSize { 0, towards } : CGSize { towards, 0 };
    touchAndMove(start, by);
    EXPECT_NE(before, scroll.contentOffset())
        << "a drag from " << hit->identifier() << " leaves " << scroll.identifier() << " where it was";
    application.sendTouches(UITouchPhase::Ended, { { 93, { start.x + by.width, start.y + by.height }, 0 } }, nullptr);
    if (!vertical)
        return;
    // And a wheel turn over whatever lies there now, towards the end or back from it.
    const CGPoint dragged = scroll.contentOffset();
    const auto [wheelWindow, under] = application.hitTestWindows(start);
    if (under && inListOfItsOwn(*under, scroll, true))
        return; // the turn is the list's until it rests at its end (checkWheelReachesEveryPart)
    application.sendWheel(start, { 0, dragged.y < maximum.y - slop ? -1.0f : 1.0f }, nullptr);
    EXPECT_NE(dragged, scroll.contentOffset()) << "a wheel turn over " << (under ? under->identifier() : "nothing")
                                               << " leaves " << scroll.identifier() << " where it was";
}

bool scrollsUpAndDown(UIScrollView& scroll)
{
    return scroll.isScrollEnabled() && scroll.maximumContentOffset().y > scroll.minimumContentOffset().y + slop;
}

// Turns the wheel at `at` (window points) one step at a time, down or up,
// until `scroll` rests at that end; false when it never gets there.
bool wheelReachesEnd(UIScrollView& scroll, CGPoint at, bool down)
{
    // Past the longest list a screen shows, footers loading more included.
    constexpr int mostTurns = 400;
    for (int turn = 0; turn < mostTurns; ++turn) {
        const float end = down ? scroll.maximumContentOffset().y : scroll.minimumContentOffset().y;
        if (std::fabs(scroll.contentOffset().y - end) <= slop)
            return true;
        UIApplication::sharedApplication().sendWheel(at, { 0, down ? -1.0f : 1.0f }, nullptr);
    }
    return false;
}

// From anywhere over the page `scroll` (a scroll view that scrolls up and
// down inside none that does), over the lists in it as over the rest, and,
// when `besideToo`, from the window's sides beside it: turns of the wheel
// take the page to its end and back to its top, as in a browser.
void checkWheelReachesEveryPart(UIScrollView& scroll, bool besideToo)
{
    const CGRect shown = shownRect(scroll);
    if (shown.width < 1 || shown.height < 1)
        return;
    auto& application = UIApplication::sharedApplication();
    std::vector<CGPoint> points;
    for (float across : { 0.1f, 0.5f, 0.9f }) {
        for (float down : { 0.2f, 0.5f, 0.8f })
            points.push_back({ shown.x + shown.width * across, shown.y + shown.height * down });
    }
    const float windowWidth = scroll.window()->bounds().width;
    const float right = shown.x + shown.width;
    const bool hasSides = besideToo && shown.x >= 20 && windowWidth - right >= 20;
    for (float down : { 0.2f, 0.5f, 0.8f }) {
        if (!hasSides)
            break;
        const float y = shown.y + shown.height * down;
        points.push_back({ shown.x / 2, y });
        points.push_back({ right + (windowWidth - right) / 2, y });
    }
    for (const CGPoint at : points) {
        const auto [window, hit] = application.hitTestWindows(at);
        const bool beside = at.x < shown.x || at.x >= right;
        if (!hit || (!beside && !isWithin(hit, &scroll)))
            continue; // covered: a bar, a button bar over the page
        SCOPED_TRACE(testing::Message() << "from " << hit->identifier() << " at (" << at.x << ", " << at.y << ")");
        EXPECT_TRUE(wheelReachesEnd(scroll, at, true))
            << "the wheel leaves " << scroll.identifier() << " at " << scroll.contentOffset().y << " short of its end";
        EXPECT_TRUE(wheelReachesEnd(scroll, at, false))
            << "the wheel leaves " << scroll.identifier() << " at " << scroll.contentOffset().y << " short of its top";
        if (!beside)
            continue;
        // And a drag up from there, as from the page, back to its top after.
        const float top = scroll.contentOffset().y;
        touchAndMove(at, { 0, -60 });
        application.sendTouches(UITouchPhase::Ended, { { 93, { at.x, at.y - 60 }, 0 } }, nullptr);
        EXPECT_GT(scroll.contentOffset().y, top + slop) << "a drag beside the column leaves " << scroll.identifier();
        wheelReachesEnd(scroll, at, false);
    }
}

bool isPage(UIScrollView& scroll)
{
    for (UIView* up = scroll.superview(); up; up = up->superview()) {
        if (auto* around = dynamic_cast<UIScrollView*>(up); around && scrollsUpAndDown(*around))
            return false;
    }
    return scrollsUpAndDown(scroll);
}

class SdkScreenDrag : public testing::TestWithParam<CGSize> { };

// Opened at the window's size, and opened at another size and then resized.
TEST_P(SdkScreenDrag, EveryPartOfAPageIsReachableByTheWheelFromAnywhereOverItAndBesideIt)
{
    const CGSize size = GetParam();
    const CGSize other = size.width == 1280 ? CGSize { 960, 540 } : CGSize { 1280, 720 };
    SdkScreenCatalog catalog(VOREL_HOST_BUNDLE, size);
    for (bool resized : { false, true }) {
        SCOPED_TRACE(resized ? "after a resize" : "as opened");
        for (const SdkScreenCatalog::Screen& screen : SdkScreenCatalog::screens()) {
            SCOPED_TRACE(screen.name);
            catalog.resize(resized ? other : size);
            catalog.open(screen);
            if (resized)
                catalog.resize(size);
            std::vector<UIScrollView*> scrollViews;
            for (UIWindow* window : UIApplication::sharedApplication().windows()) {
                if (!window->isHidden())
                    collectScrollViews(*window, scrollViews);
            }
            for (UIScrollView* scroll : scrollViews) {
                SCOPED_TRACE(scroll->identifier());
                if (isPage(*scroll))
                    checkWheelReachesEveryPart(*scroll, screen.card.empty());
            }
        }
    }
}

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

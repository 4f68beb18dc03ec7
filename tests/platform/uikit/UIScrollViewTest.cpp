// Scroll views driven as a user drives them: touches through the
// application's hit-testing and the wheel over a window; the ends, bouncing,
// paging, the delegate's calls, a drag that starts on a control (the scroll
// view's) and a tap there (the control's), the clip at the bounds, and the pull-down
// header and auto-loading footer; a view that cannot move leaving the drag
// and the wheel to the page around it, a wheel turn a list at its end cannot
// follow moving the page, and content or a view that changes size under a
// kept offset.
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/RefreshFooter.h"
#include "platform/uikit/RefreshHeader.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowBackingStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorel {
namespace {

struct RecordingDelegate : UIScrollViewDelegate {
    std::vector<std::string> calls;
    void scrollViewDidScroll(UIScrollView&) override
    {
        if (calls.empty() || calls.back() != "scroll")
            calls.push_back("scroll");
    }
    void scrollViewWillBeginDragging(UIScrollView&) override { calls.push_back("begin"); }
    void scrollViewDidEndDragging(UIScrollView&, bool decelerate) override
    {
        calls.push_back(decelerate ? "end dragging, decelerating" : "end dragging");
    }
    void scrollViewDidEndDecelerating(UIScrollView&) override { calls.push_back("end decelerating"); }
};

// A window at (50, 30) of the screen holding a 100 x 200 scroll view at (10, 20)
// over 300 x 1000 points of content, with a view in the content that takes the touches.
class ScrollFixture : public testing::Test {
protected:
    ScrollFixture()
    {
        window.addSubview(&scrollView);
        scrollView.contentView().addSubview(&content);
        scrollView.setContentSize({ 100, 1000 });
        scrollView.setDelegate(&delegate);
        window.makeKeyAndVisible();
    }
    ~ScrollFixture() override { UIApplication::sharedApplication().reset(); }

    // A drag by the mouse through the application, from `from` to `to` in the scroll view's points.
    void drag(CGPoint from, CGPoint to, bool lift = true)
    {
        auto& app = UIApplication::sharedApplication();
        const CGPoint origin { 60, 50 };
        const auto at = [&](CGPoint p) { return UITouch { 7, { origin.x + p.x, origin.y + p.y }, 0 }; };
        app.sendTouches(UITouchPhase::Began, { at(from) }, nullptr);
        for (int step = 1; step <= 4; ++step) {
            const float f = float(step) / 4;
            app.sendTouches(
                UITouchPhase::Moved, { at({ from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f }) }, nullptr);
        }
        if (lift)
            app.sendTouches(UITouchPhase::Ended, { at(to) }, nullptr);
    }

    // Runs `change`: the offset is then `kept` (the one before while a drag
    // goes on), what shows follows it, and the delegate hears of a move; the
    // drag, if any, ends.
    template <typename Change> void expectOffsetAfterChange(Change change, CGPoint kept, bool dragging)
    {
        const CGPoint before = scrollView.contentOffset();
        delegate.calls.clear();
        change();
        EXPECT_EQ(dragging ? before : kept, scrollView.contentOffset());
        EXPECT_FLOAT_EQ(-scrollView.contentOffset().y, scrollView.contentView().frame().y);
        EXPECT_EQ(scrollView.contentOffset() != before, !delegate.calls.empty());
        if (dragging)
            UIApplication::sharedApplication().sendTouches(UITouchPhase::Ended, { { 7, { 110, 130 }, 0 } }, nullptr);
    }

    UIWindow window { { 50, 30, 200, 300 } };
    UIScrollView scrollView { { 10, 20, 100, 200 } };
    UIView content { { 0, 0, 100, 1000 } };
    RecordingDelegate delegate;
};

TEST_F(ScrollFixture, DragsMoveTheContentWithinItsEndsAndSettleBack)
{
    struct {
        const char* what;
        bool bounces;
        float fromY, toY;
        float whileDragging, resting;
        std::vector<std::string> calls;
    } rows[] = {
        { "up inside the content", true, 150, 50, 100, 100, { "begin", "scroll", "end dragging" } },
        { "down past the start, bouncing: half the overshoot, then back", true, 50, 150, -50, 0,
            { "begin", "scroll", "end dragging, decelerating", "scroll", "end decelerating" } },
        { "down past the start without bouncing: held at the start", false, 50, 150, 0, 0,
            { "begin", "end dragging" } },
        { "a move within the slop is no drag", true, 50, 55, 0, 0, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        scrollView.setContentOffset({ 0, 0 });
        delegate.calls.clear();
        scrollView.setBounces(row.bounces);
        drag({ 50, row.fromY }, { 50, row.toY }, false);
        EXPECT_FLOAT_EQ(row.whileDragging, scrollView.contentOffset().y);
        EXPECT_FLOAT_EQ(-row.whileDragging, content.convertRectToWindow({}).y - 20);
        UIApplication::sharedApplication().sendTouches(
            UITouchPhase::Ended, { { 7, { 110, 50 + row.toY }, 0 } }, nullptr);
        EXPECT_FLOAT_EQ(row.resting, scrollView.contentOffset().y);
        EXPECT_FALSE(scrollView.isDragging());
        EXPECT_EQ(row.calls, delegate.calls);
    }
    // Past the end of the content: back to the last screenful.
    scrollView.setContentOffset({ 0, 750 });
    drag({ 50, 150 }, { 50, 50 });
    EXPECT_FLOAT_EQ(800, scrollView.contentOffset().y);
}

TEST_F(ScrollFixture, InsetsWidenTheEndsAndShortContentScrollsOnlyWhenAskedTo)
{
    scrollView.setContentInset({ 30, 0, 20, 0 });
    EXPECT_FLOAT_EQ(-30, scrollView.minimumContentOffset().y);
    EXPECT_FLOAT_EQ(820, scrollView.maximumContentOffset().y);
    scrollView.setContentSize({ 100, 100 });
    scrollView.setContentInset({});
    scrollView.setContentOffset({ 0, 0 });
    drag({ 50, 150 }, { 50, 50 });
    EXPECT_FLOAT_EQ(0, scrollView.contentOffset().y) << "content shorter than the view does not move";
    scrollView.setAlwaysBounceVertical(true);
    drag({ 50, 150 }, { 50, 50 }, false);
    EXPECT_FLOAT_EQ(50, scrollView.contentOffset().y) << "bounced: half of the 100 points";
    UIApplication::sharedApplication().sendTouches(UITouchPhase::Ended, { { 7, { 110, 100 }, 0 } }, nullptr);
    EXPECT_FLOAT_EQ(0, scrollView.contentOffset().y);
}

TEST_F(ScrollFixture, PagingSettlesOnWholePagesAndASwipeTurnsOne)
{
    scrollView.setContentSize({ 400, 200 });
    content.setFrame({ 0, 0, 400, 200 });
    scrollView.setPagingEnabled(true);
    struct {
        const char* what;
        float start, fromX, toX, resting;
    } rows[] = {
        { "a short drag stays on the page", 100, 60, 45, 100 },
        { "a swipe turns to the next page", 100, 80, 30, 200 },
        { "a swipe back turns to the page before", 100, 30, 80, 0 },
        { "past half a page turns without a swipe", 100, 90, 30, 200 },
        { "no page after the last", 300, 80, 20, 300 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        scrollView.setContentOffset({ row.start, 0 });
        delegate.calls.clear();
        drag({ row.fromX, 100 }, { row.toX, 100 });
        EXPECT_FLOAT_EQ(row.resting, scrollView.contentOffset().x);
        EXPECT_FLOAT_EQ(0, scrollView.contentOffset().y);
        EXPECT_EQ("end decelerating", delegate.calls.back());
    }
    // The wheel turns one page per turn, however far it turns.
    scrollView.setContentOffset({ 100, 0 });
    scrollView.scrollByWheel({ -3, 0 });
    EXPECT_FLOAT_EQ(200, scrollView.contentOffset().x);
    scrollView.scrollByWheel({ 0.5f, 0 });
    EXPECT_FLOAT_EQ(100, scrollView.contentOffset().x);
}

TEST_F(ScrollFixture, ADragFromAControlIsTheScrollViewsAndATapStaysTheControls)
{
    // A button in the content and, under it, a row that scrolls sideways
    // holding a button of its own.
    int taps = 0, rowTaps = 0;
    UIButton button { { 10, 100, 80, 40 } };
    button.setTouchUpInside([&](UIButton&) { ++taps; });
    scrollView.contentView().addSubview(&button);
    UIScrollView row { { 0, 150, 100, 40 } };
    row.setContentSize({ 300, 40 });
    UIButton rowButton { { 10, 0, 80, 40 } };
    rowButton.setTouchUpInside([&](UIButton&) { ++rowTaps; });
    row.contentView().addSubview(&rowButton);
    scrollView.contentView().addSubview(&row);
    struct {
        const char* what;
        CGPoint from, to;
        CGPoint offset, rowOffset;
        int taps, rowTaps;
    } rows[] = {
        { "a still tap", { 50, 120 }, { 50, 120 }, { 0, 0 }, { 0, 0 }, 1, 0 },
        { "a move within the slop", { 50, 120 }, { 53, 125 }, { 0, 0 }, { 0, 0 }, 1, 0 },
        { "a drag up", { 50, 120 }, { 50, 60 }, { 0, 60 }, { 0, 0 }, 0, 0 },
        { "sideways, where the page does not scroll: the button's", { 50, 120 }, { 85, 120 }, { 0, 0 }, { 0, 0 }, 1,
            0 },
        { "sideways on the row: the row's", { 50, 170 }, { 10, 170 }, { 0, 0 }, { 40, 0 }, 0, 0 },
        { "up on the row: the page's", { 50, 170 }, { 50, 110 }, { 0, 60 }, { 0, 0 }, 0, 0 },
        { "a still tap on the row", { 50, 170 }, { 50, 170 }, { 0, 0 }, { 0, 0 }, 0, 1 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        scrollView.setContentOffset({ 0, 0 });
        row.setContentOffset({ 0, 0 });
        taps = rowTaps = 0;
        drag(r.from, r.to);
        EXPECT_EQ(r.offset, scrollView.contentOffset());
        EXPECT_EQ(r.rowOffset, row.contentOffset());
        EXPECT_EQ(r.taps, taps);
        EXPECT_EQ(r.rowTaps, rowTaps);
        EXPECT_FALSE(button.isHighlighted());
        EXPECT_FALSE(rowButton.isHighlighted());
        EXPECT_FALSE(scrollView.isDragging());
    }
    // While the page drags, the button under the touch shows no highlight.
    scrollView.setContentOffset({ 0, 0 });
    drag({ 50, 120 }, { 50, 80 }, false);
    EXPECT_TRUE(scrollView.isDragging());
    EXPECT_FALSE(button.isHighlighted());
    UIApplication::sharedApplication().sendTouches(UITouchPhase::Ended, { { 7, { 110, 130 }, 0 } }, nullptr);
    EXPECT_EQ(0, taps);
}

TEST_F(ScrollFixture, TheWheelScrollsTheScrollViewUnderThePointer)
{
    auto& app = UIApplication::sharedApplication();
    // Over the content view (a subview of the scroll view), in screen points; SDL's "down" is negative.
    EXPECT_TRUE(app.sendWheel({ 100, 100 }, { 0, -2 }, nullptr));
    EXPECT_FLOAT_EQ(2 * UIScrollView::wheelStep, scrollView.contentOffset().y);
    EXPECT_EQ((std::vector<std::string> { "scroll", "end decelerating" }), delegate.calls);
    // Held at the ends, no bounce.
    app.sendWheel({ 100, 100 }, { 0, 5 }, nullptr);
    EXPECT_FLOAT_EQ(0, scrollView.contentOffset().y);
    app.sendWheel({ 100, 100 }, { 0, -100 }, nullptr);
    EXPECT_FLOAT_EQ(800, scrollView.contentOffset().y);
    // Beside the scroll view in the window: nothing scrolls, the window took it.
    EXPECT_TRUE(app.sendWheel({ 240, 300 }, { 0, 3 }, nullptr));
    EXPECT_FLOAT_EQ(800, scrollView.contentOffset().y);
    // The game's window passes the wheel on; outside every window nothing takes it.
    EXPECT_FALSE(app.sendWheel({ 100, 100 }, { 0, 3 }, &window));
    EXPECT_FALSE(app.sendWheel({ 5, 5 }, { 0, 3 }, nullptr));
    EXPECT_FLOAT_EQ(800, scrollView.contentOffset().y);
}

TEST_F(ScrollFixture, AnInnerViewThatCannotMoveLeavesTheDragAndTheWheelToThePage)
{
    // A list in the page's content, under a button of its own.
    auto& app = UIApplication::sharedApplication();
    int taps = 0;
    UIScrollView inner { { 0, 100, 100, 80 } };
    UIButton button { { 10, 10, 80, 40 } };
    button.setTouchUpInside([&](UIButton&) { ++taps; });
    inner.contentView().addSubview(&button);
    scrollView.contentView().addSubview(&inner);
    struct {
        const char* what;
        CGSize content;
        bool alwaysBounce, scrollEnabled;
        // After a drag up by 60 and a wheel turn down by one step from the button.
        CGPoint dragged, wheeled;
        CGPoint innerDragged, innerWheeled;
    } rows[] = {
        { "rows that fit", { 100, 80 }, false, true, { 0, 60 }, { 0, UIScrollView::wheelStep }, {}, {} },
        { "scrolling off", { 100, 400 }, false, false, { 0, 60 }, { 0, UIScrollView::wheelStep }, {}, {} },
        { "sideways rows", { 300, 80 }, false, true, { 0, 60 }, { 0, UIScrollView::wheelStep }, {}, {} },
        { "rows that scroll", { 100, 400 }, false, true, {}, {}, { 0, 60 }, { 0, UIScrollView::wheelStep } },
        // Its content fits: the list rests at both ends, and the turn goes on to the page.
        { "rows that fit and bounce", { 100, 80 }, true, true, {}, { 0, UIScrollView::wheelStep }, {}, {} },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        inner.setContentSize(r.content);
        inner.setAlwaysBounceVertical(r.alwaysBounce);
        inner.setScrollEnabled(r.scrollEnabled);
        scrollView.setContentOffset({});
        inner.setContentOffset({});
        taps = 0;
        drag({ 50, 130 }, { 50, 70 });
        EXPECT_EQ(r.dragged, scrollView.contentOffset());
        EXPECT_EQ(r.innerDragged, inner.contentOffset());
        scrollView.setContentOffset({});
        inner.setContentOffset({});
        // Over the button, in screen points.
        EXPECT_TRUE(app.sendWheel({ 110, 180 }, { 0, -1 }, nullptr));
        EXPECT_EQ(r.wheeled, scrollView.contentOffset());
        EXPECT_EQ(r.innerWheeled, inner.contentOffset());
        scrollView.setContentOffset({});
        inner.setContentOffset({});
        drag({ 50, 130 }, { 50, 130 });
        EXPECT_EQ(1, taps) << "a still tap on the button";
    }
    // The sideways rows take a sideways turn; the page does not scroll that way.
    inner.setContentSize({ 300, 80 });
    inner.setAlwaysBounceVertical(false);
    inner.setContentOffset({});
    EXPECT_TRUE(app.sendWheel({ 110, 180 }, { -1, -1 }, nullptr));
    EXPECT_EQ((CGPoint { UIScrollView::wheelStep, 0 }), inner.contentOffset());
    EXPECT_EQ((CGPoint { 0, UIScrollView::wheelStep }), scrollView.contentOffset());
}

TEST_F(ScrollFixture, AWheelTurnAnInnerViewCannotFollowMovesThePage)
{
    // A list in the page's content, the page scrolled so that it shows whole;
    // the page scrolls both ways.
    auto& app = UIApplication::sharedApplication();
    UIScrollView inner { { 0, 100, 100, 80 } };
    scrollView.contentView().addSubview(&inner);
    scrollView.setContentSize({ 300, 1000 });
    constexpr float step = UIScrollView::wheelStep;
    struct {
        const char* what;
        CGSize content;
        CGPoint innerAt;
        CGSize turn;
        CGPoint innerAfter, pageAfter;
    } rows[] = {
        { "at its top, turned up", { 100, 400 }, {}, { 0, 1 }, {}, { 0, 50 - step } },
        { "at its top, turned down", { 100, 400 }, {}, { 0, -1 }, { 0, step }, { 0, 50 } },
        { "at its bottom, turned down", { 100, 400 }, { 0, 320 }, { 0, -1 }, { 0, 320 }, { 0, 50 + step } },
        { "at its bottom, turned up", { 100, 400 }, { 0, 320 }, { 0, 1 }, { 0, 320 - step }, { 0, 50 } },
        { "in the middle, turned up", { 100, 400 }, { 0, 160 }, { 0, 1 }, { 0, 160 - step }, { 0, 50 } },
        { "in the middle, turned down", { 100, 400 }, { 0, 160 }, { 0, -1 }, { 0, 160 + step }, { 0, 50 } },
        // More than the page has above it: the page stops at its top.
        { "at its top, turned far up", { 100, 400 }, {}, { 0, 5 }, {}, {} },
        { "sideways at its right end, turned right", { 300, 80 }, { 200, 0 }, { -1, 0 }, { 200, 0 }, { step, 50 } },
        { "sideways at its left end, turned right", { 300, 80 }, {}, { -1, 0 }, { step, 0 }, { 0, 50 } },
        // Each axis on its own: the list follows across, the page down.
        { "sideways at its left end, turned right and down", { 300, 80 }, {}, { -1, -1 }, { step, 0 },
            { 0, 50 + step } },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        inner.setContentSize(r.content);
        inner.setContentOffset(r.innerAt);
        scrollView.setContentOffset({ 0, 50 });
        // Over the list, in screen points.
        EXPECT_TRUE(app.sendWheel({ 110, 140 }, r.turn, nullptr));
        EXPECT_EQ(r.innerAfter, inner.contentOffset());
        EXPECT_EQ(r.pageAfter, scrollView.contentOffset());
    }
    // A list at its end with a footer: the turn still asks for more, and moves the page.
    int loads = 0;
    RefreshFooter footer;
    footer.setRefreshingAction([&] { ++loads; });
    inner.setContentSize({ 100, 400 });
    footer.attach(&inner);
    inner.setContentOffset(inner.maximumContentOffset());
    scrollView.setContentOffset({ 0, 50 });
    app.sendWheel({ 110, 140 }, { 0, -1 }, nullptr);
    EXPECT_EQ(1, loads);
    EXPECT_EQ((CGPoint { 0, 50 + step }), scrollView.contentOffset());
    footer.attach(nullptr);
}

TEST_F(ScrollFixture, AResizeOutsideADragBringsTheOffsetBackInRange)
{
    struct {
        const char* what;
        CGPoint offset;
        CGSize size;
        bool dragging;
        CGPoint kept;
    } rows[] = {
        { "made taller", { 0, 700 }, { 100, 400 }, false, { 0, 600 } },
        { "made taller than the content", { 0, 700 }, { 100, 1200 }, false, { 0, 0 } },
        { "made taller, the offset still in range", { 0, 300 }, { 100, 400 }, false, { 0, 300 } },
        { "made lower", { 0, 700 }, { 100, 100 }, false, { 0, 700 } },
        { "made wider than sideways content", { 150, 0 }, { 300, 200 }, false, { 0, 0 } },
        { "made taller while dragged", { 0, 700 }, { 100, 400 }, true, { 0, 700 } },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        scrollView.setFrame({ 10, 20, 100, 200 });
        scrollView.setContentSize({ 250, 1000 });
        scrollView.setContentOffset(r.offset);
        if (r.dragging)
            drag({ 50, 100 }, { 50, 100 - 2 * UIScrollView::dragSlop }, false);
        expectOffsetAfterChange(
            [&] {
                scrollView.setFrame({ 10, 20, r.size.width, r.size.height });
            },
            r.kept, r.dragging);
    }
}

TEST(UIScrollViewResize, ATableMadeTallerAtItsEndShowsRowsDownToItsLast)
{
    struct Rows : UITableViewDataSource {
        int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 30; }
        UITableViewCell* cellForRowAtIndexPath(UITableView& table, NSIndexPath) override
        {
            return table.dequeueReusableCellWithIdentifier("row");
        }
    } rows;
    UITableView table { { 0, 0, 100, 200 } };
    table.setDataSource(&rows);
    table.reloadData();
    table.layoutSubviews();
    table.setContentOffset(table.maximumContentOffset());
    table.setFrame({ 0, 0, 100, 600 });
    EXPECT_FLOAT_EQ(30 * UITableView::defaultRowHeight - 600, table.contentOffset().y);
    const std::vector<NSIndexPath> shown = table.indexPathsForVisibleRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(29, shown.back().row);
    EXPECT_LE(shown.front().row, 30 - int64_t(600 / UITableView::defaultRowHeight));
}

TEST_F(ScrollFixture, ContentThatChangesOutsideADragKeepsTheOffsetInRange)
{
    struct {
        const char* what;
        CGPoint offset;
        float height;
        bool dragging;
        CGPoint kept;
    } rows[] = {
        { "shrunk below the offset", { 0, 700 }, 500, false, { 0, 300 } },
        { "shrunk under the view", { 0, 700 }, 150, false, { 0, 0 } },
        { "grown", { 0, 700 }, 1500, false, { 0, 700 } },
        { "shrunk while dragged", { 0, 700 }, 500, true, { 0, 700 } },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        scrollView.setContentSize({ 100, 1000 });
        scrollView.setContentOffset(r.offset);
        if (r.dragging)
            drag({ 50, 100 }, { 50, 100 - 2 * UIScrollView::dragSlop }, false);
        expectOffsetAfterChange([&] { scrollView.setContentSize({ 100, r.height }); }, r.kept, r.dragging);
    }
}

TEST_F(ScrollFixture, TheContentIsDrawnMovedByTheOffsetAndCutAtTheBounds)
{
    // Red content with a blue band at 300..320 that reaches past the view's sides.
    content.setFrame({ -20, 0, 140, 1000 });
    content.setBackgroundColor({ 1, 0, 0, 1 });
    UIView band({ 0, 300, 140, 20 });
    band.setBackgroundColor({ 0, 0, 1, 1 });
    content.addSubview(&band);
    scrollView.setContentOffset({ 0, 250 });
    UIWindowBackingStore& store = UIWindowBackingStore::of(window);
    store.update(window, 1);
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = store.pixels() + size_t(y) * size_t(store.stride()) + size_t(x) * 4;
        return std::vector<int> { p[2], p[1], p[0], p[3] };
    };
    // The band's content y 300 shows at 300 - 250 + 20 (the view's top in the window).
    EXPECT_EQ((std::vector<int> { 0, 0, 255, 255 }), pixel(50, 75));
    EXPECT_EQ((std::vector<int> { 255, 0, 0, 255 }), pixel(50, 60));
    EXPECT_EQ((std::vector<int> { 0, 0, 0, 0 }), pixel(5, 75)) << "cut at the view's left edge";
    EXPECT_EQ((std::vector<int> { 0, 0, 0, 0 }), pixel(50, 10)) << "cut above the view";
    EXPECT_EQ((std::vector<int> { 0, 0, 0, 0 }), pixel(50, 225)) << "cut below the view";
}

TEST_F(ScrollFixture, PullingTheHeaderPastItsHeightRefreshesUntilItEnds)
{
    int refreshes = 0;
    auto header = std::make_unique<RefreshHeader>();
    header->setRefreshingAction([&] { ++refreshes; });
    header->setIdentifier("refresh_header");
    header->attach(&scrollView);
    RefreshHeader& control = *header;
    EXPECT_EQ(&control, window.findViewByIdentifier("refresh_header"));
    EXPECT_EQ((CGRect { 0, -RefreshHeader::defaultHeight, 100, RefreshHeader::defaultHeight }), control.frame());

    // A pull of 80 points moves the content 40 (bouncing): short of the header's 54.
    drag({ 50, 20 }, { 50, 100 }, false);
    EXPECT_EQ(RefreshState::Idle, control.state());
    EXPECT_EQ("下拉刷新", control.stateLabel().text());
    UIApplication::sharedApplication().sendTouches(UITouchPhase::Ended, { { 7, { 110, 150 }, 0 } }, nullptr);
    EXPECT_EQ(0, refreshes);
    EXPECT_FLOAT_EQ(0, scrollView.contentOffset().y);

    // A pull of 150 points: pulled; let go, it refreshes and stays in view.
    drag({ 50, 20 }, { 50, 170 }, false);
    EXPECT_EQ(RefreshState::Pulling, control.state());
    UIApplication::sharedApplication().sendTouches(UITouchPhase::Ended, { { 7, { 110, 220 }, 0 } }, nullptr);
    EXPECT_EQ(1, refreshes);
    EXPECT_TRUE(control.isRefreshing());
    EXPECT_FLOAT_EQ(-RefreshHeader::defaultHeight, scrollView.contentOffset().y);
    // Pulling again while it refreshes starts nothing more.
    drag({ 50, 20 }, { 50, 170 });
    EXPECT_EQ(1, refreshes);

    control.endRefreshing();
    EXPECT_EQ(RefreshState::Idle, control.state());
    EXPECT_FLOAT_EQ(0, scrollView.contentOffset().y);
    EXPECT_FLOAT_EQ(0, scrollView.minimumContentOffset().y);

    control.beginRefreshing();
    EXPECT_EQ(2, refreshes);
    EXPECT_FLOAT_EQ(-RefreshHeader::defaultHeight, scrollView.contentOffset().y);
    header.reset();
    EXPECT_EQ(nullptr, window.findViewByIdentifier("refresh_header"));
    EXPECT_FLOAT_EQ(0, scrollView.minimumContentOffset().y);
}

TEST_F(ScrollFixture, TheFooterLoadsWhenScrolledToTheEndUntilThereIsNoMoreData)
{
    int loads = 0;
    auto footer = std::make_unique<RefreshFooter>();
    footer->setRefreshingAction([&] { ++loads; });
    footer->setTitleForState("已全部加载完毕", RefreshState::NoMoreData);
    footer->attach(&scrollView);
    RefreshFooter& control = *footer;
    EXPECT_FLOAT_EQ(1000, control.frame().y);
    EXPECT_FLOAT_EQ(800 + RefreshFooter::defaultHeight, scrollView.maximumContentOffset().y);

    // Scrolling in the middle of the content loads nothing.
    drag({ 50, 180 }, { 50, 20 });
    EXPECT_EQ(0, loads);
    // Scrolled to the end by the wheel: the footer comes into view and loads once.
    scrollView.scrollByWheel({ 0, -100 });
    EXPECT_EQ(1, loads);
    EXPECT_TRUE(control.isRefreshing());
    drag({ 50, 180 }, { 50, 20 });
    EXPECT_EQ(1, loads) << "no second load while one runs";

    // More content came: the footer moves below it.
    scrollView.setContentSize({ 100, 1500 });
    control.endRefreshing();
    EXPECT_FLOAT_EQ(1500, control.frame().y);
    drag({ 50, 180 }, { 50, 20 });
    EXPECT_EQ(1, loads);

    // By a drag to the end this time; then no more data.
    scrollView.setContentOffset({ 0, 1250 });
    drag({ 50, 180 }, { 50, 20 });
    EXPECT_EQ(2, loads);
    control.endRefreshingWithNoMoreData();
    EXPECT_EQ(RefreshState::NoMoreData, control.state());
    EXPECT_EQ("已全部加载完毕", control.stateLabel().text());
    scrollView.setContentOffset({ 0, 1250 });
    drag({ 50, 180 }, { 50, 20 });
    EXPECT_EQ(2, loads);

    control.resetNoMoreData();
    EXPECT_EQ(RefreshState::Idle, control.state());
    scrollView.setContentOffset({ 0, 1250 });
    drag({ 50, 180 }, { 50, 20 });
    EXPECT_EQ(3, loads);
}

TEST_F(ScrollFixture, AWheelTurnPastTheEndOfContentThatFitsLoadsMore)
{
    // A list whose first page fits the view, bouncing as lists do.
    scrollView.setContentSize({ 100, 120 });
    scrollView.setAlwaysBounceVertical(true);
    auto& app = UIApplication::sharedApplication();
    struct {
        const char* what;
        bool hidden;
        RefreshState state;
        float steps;
        int loads;
    } rows[] = {
        { "towards the end", false, RefreshState::Idle, -1, 1 },
        { "towards the top", false, RefreshState::Idle, 1, 0 },
        { "a hidden footer", true, RefreshState::Idle, -1, 0 },
        { "no more data", false, RefreshState::NoMoreData, -1, 0 },
        { "a load running", false, RefreshState::Refreshing, -1, 0 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        int loads = 0;
        RefreshFooter footer;
        footer.attach(&scrollView);
        footer.setHidden(r.hidden);
        if (r.state == RefreshState::NoMoreData)
            footer.endRefreshingWithNoMoreData();
        if (r.state == RefreshState::Refreshing)
            footer.beginRefreshing();
        footer.setRefreshingAction([&] { ++loads; });
        EXPECT_TRUE(app.sendWheel({ 100, 100 }, { 0, r.steps }, nullptr));
        EXPECT_EQ(r.loads, loads);
        footer.attach(nullptr);
    }
    // Content a little longer than the view: the turn that reaches the end
    // loads, and so does the next one once that load has ended.
    scrollView.setContentSize({ 100, 230 });
    int loads = 0;
    RefreshFooter footer;
    footer.setRefreshingAction([&] { ++loads; });
    footer.attach(&scrollView);
    app.sendWheel({ 100, 100 }, { 0, -3 }, nullptr);
    EXPECT_EQ(1, loads);
    footer.endRefreshing();
    app.sendWheel({ 100, 100 }, { 0, -1 }, nullptr);
    EXPECT_EQ(2, loads);
    footer.attach(nullptr);
}

} // namespace
} // namespace vorel

// The paging scroll view that queues its pages: only the focused page and its
// neighbours exist, pages out of reach are reused by identifier, the
// delegate hears every focus change, and pages sit inset by the padding; the
// page indicator follows and hides for a single page; a button's touch
// insets widen its tappable area and its hairline is drawn one pixel thick.
#include "platform/uikit/UIQueuingScrollView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowBackingStore.h"

#include <gtest/gtest.h>
#include <set>

namespace vorel::test {
namespace {

// Pages 0 to count - 1; counts the pages it had to make.
class NumberedPages final : public UIQueuingScrollViewDelegate {
public:
    explicit NumberedPages(size_t count)
        : m_count(count)
    {
    }

    std::unique_ptr<UIQueuingPageView> page(UIQueuingScrollView& view, long index)
    {
        if (index < 0 || size_t(index) >= m_count)
            return nullptr;
        auto page = view.dequeueReusablePageView("page");
        if (!page) {
            page = std::make_unique<UIQueuingPageView>("page");
            made.insert(page.get());
        }
        page->setPageIndex(size_t(index));
        return page;
    }
    std::unique_ptr<UIQueuingPageView> pageViewBefore(UIQueuingScrollView& view, const UIQueuingPageView& p) override
    {
        return page(view, long(p.pageIndex()) - 1);
    }
    std::unique_ptr<UIQueuingPageView> pageViewAfter(UIQueuingScrollView& view, const UIQueuingPageView& p) override
    {
        return page(view, long(p.pageIndex()) + 1);
    }
    void didChangeFocusedPage(UIQueuingScrollView&, UIQueuingPageView& p) override { focus.push_back(p.pageIndex()); }

    std::set<const UIQueuingPageView*> made;
    std::vector<size_t> focus;

private:
    size_t m_count;
};

// Red and blue of a store pixel.
std::pair<int, int> redBlue(const UIWindowBackingStore& store, int x, int y)
{
    const uint8_t* p = store.pixels() + size_t(y) * size_t(store.stride()) + size_t(x) * 4;
    return { p[2], p[0] };
}

std::vector<size_t> indexes(const UIQueuingScrollView& view)
{
    std::vector<size_t> shown;
    for (const UIQueuingPageView* page : view.pages())
        shown.push_back(page->pageIndex());
    return shown;
}

TEST(UIQueuingScrollViewTest, KeepsTheFocusedPageAndItsNeighboursAndReusesTheRest)
{
    UIQueuingScrollView view({ 0, 0, 100, 50 });
    NumberedPages source(6);
    view.setQueuingDelegate(&source);
    view.setContentSize({ 600, 50 });
    view.setPagePadding(5);
    view.displayPageView(source.page(view, 0));
    EXPECT_EQ(indexes(view), (std::vector<size_t> { 0, 1 })) << "nothing before page 0";
    EXPECT_EQ(view.pages()[1]->frame(), (CGRect { 105, 0, 90, 50 }));

    for (int page = 1; page <= 5; ++page)
        view.setContentOffset({ float(page) * 100, 0 });
    EXPECT_EQ(indexes(view), (std::vector<size_t> { 4, 5 }));
    EXPECT_EQ(source.focus, (std::vector<size_t> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_LE(source.made.size(), 4u) << "pages out of reach are reused";
    for (const UIQueuingPageView* page : view.pages())
        EXPECT_EQ(page->superview(), &view.contentView());

    // A drag of the whole way back by the user's finger.
    view.touchesBegan({ { 1, { 10, 10 }, 0 } });
    view.touchesMoved({ { 1, { 60, 10 }, 0 } });
    view.touchesEnded({ { 1, { 60, 10 }, 0 } });
    EXPECT_EQ(view.focusedPage()->pageIndex(), 4u);
    EXPECT_EQ(indexes(view), (std::vector<size_t> { 3, 4, 5 }));
}

TEST(UIQueuingScrollViewTest, PageControlFollowsAndHidesForASinglePage)
{
    UIPageControl dots({ 0, 0, 100, 7 });
    dots.setHidesForSinglePage(true);
    dots.setNumberOfPages(1);
    EXPECT_TRUE(dots.isHidden());
    dots.setNumberOfPages(2);
    EXPECT_FALSE(dots.isHidden());
    dots.setCurrentPage(5);
    EXPECT_EQ(dots.currentPage(), 1u);

    UIWindow window({ 0, 0, 100, 7 });
    window.addSubview(&dots);
    dots.setCurrentPageIndicatorTintColor({ 1, 0, 0, 1 });
    dots.setPageIndicatorTintColor({ 0, 0, 1, 1 });
    UIWindowBackingStore::of(window).update(window, 1);
    // Two 7-point dots 9 points apart, centred: the second (current) is red.
    EXPECT_EQ(redBlue(UIWindowBackingStore::of(window), 42, 3), std::make_pair(0, 255));
    EXPECT_EQ(redBlue(UIWindowBackingStore::of(window), 58, 3), std::make_pair(255, 0));
    EXPECT_EQ(redBlue(UIWindowBackingStore::of(window), 50, 3), std::make_pair(0, 0)) << "between the dots";
}

TEST(UIQueuingScrollViewTest, ButtonTouchInsetsAndHairline)
{
    UIWindow root({ 0, 0, 60, 40 });
    UIButton button({ 10, 10, 20, 20 });
    root.addSubview(&button);
    EXPECT_EQ(root.hitTest({ 5, 20 }), &root);
    button.setTouchInsets({ -8, -6, -8, -6 });
    EXPECT_EQ(root.hitTest({ 5, 20 }), &button);
    EXPECT_EQ(root.hitTest({ 3, 20 }), &root);
    EXPECT_EQ(root.hitTest({ 20, 3 }), &button);

    button.setHairline(UIButtonLinePosition::Top, { 1, 1, 1, 1 });
    UIWindowBackingStore::of(root).update(root, 2);
    EXPECT_EQ(redBlue(UIWindowBackingStore::of(root), 40, 20).first, 255) << "the top row of the button's pixels";
    EXPECT_EQ(redBlue(UIWindowBackingStore::of(root), 40, 21).first, 0) << "one pixel thick";
    EXPECT_EQ(redBlue(UIWindowBackingStore::of(root), 40, 19).first, 0);
}

} // namespace
} // namespace vorel::test

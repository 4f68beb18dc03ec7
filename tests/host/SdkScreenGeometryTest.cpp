// Every SDK screen, at each of the five window sizes and after a resize:
// what it shows lies inside the window (a part a scroll view cuts scrolls
// into view, so only the part it shows counts), a card stands in the middle
// of the window with nothing in it cut at its sides, a page is not pinned
// to a side, and nothing of a page lies under the user centre's tab bar.
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextInputView.h"
#include "plsdk/core/PLRefreshViewController.h"
#include "tests/host/SdkScreenCatalog.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace vorel::test {
namespace {

// Points a frame may be off (rounding of a centred box).
constexpr float slop = 1;

bool showsSomething(UIView& view)
{
    if (auto* label = dynamic_cast<UILabel*>(&view))
        return !label->text().empty();
    return dynamic_cast<UIButton*>(&view) || dynamic_cast<UIImageView*>(&view) || dynamic_cast<UITextInputView*>(&view);
}

// `rect` (window coordinates) cut by every clipping view from `view` up; null when nothing is left.
std::optional<CGRect> shownPart(const UIView& view, CGRect rect)
{
    for (const UIView* up = view.superview(); up && up->superview(); up = up->superview()) {
        if (!up->layer().masksToBounds && !dynamic_cast<const UIScrollView*>(up))
            continue;
        CGRect cut;
        if (!intersectRects(rect, up->convertRectToWindow(up->bounds()), cut) || cut.width < slop || cut.height < slop)
            return std::nullopt;
        rect = cut;
    }
    return rect;
}

struct Shown {
    std::string what;
    CGRect rect;
    // In a navigation bar, which spans the window with its items at its sides.
    bool inBar;
    // A label's text; whether it is a button, a picture.
    std::string text;
    bool button;
    bool picture;
};

void collect(UIView& view, std::vector<Shown>& found, bool inBar = false)
{
    if (view.isHidden() || view.alpha() < 0.01f)
        return;
    inBar = inBar || dynamic_cast<UINavigationBar*>(&view);
    if (showsSomething(view) && view.frame().width > 0 && view.frame().height > 0) {
        auto* label = dynamic_cast<UILabel*>(&view);
        if (std::optional<CGRect> part = shownPart(view, view.convertRectToWindow(view.bounds())))
            found.push_back({ view.identifier(), *part, inBar, label ? label->text() : std::string(),
                dynamic_cast<UIButton*>(&view) != nullptr, dynamic_cast<UIImageView*>(&view) != nullptr });
        if (!dynamic_cast<UIButton*>(&view))
            return;
    }
    for (UIView* sub : view.subviews())
        collect(*sub, found, inBar);
}

std::string describe(CGRect r)
{
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
    return out.str();
}

// What `view` shows is cut at neither side: a card's rows fit its width (a part
// out of view altogether, as a page scrolled aside, is not shown).
void checkNothingCutAtTheSides(UIView& view)
{
    if (view.isHidden() || view.alpha() < 0.01f)
        return;
    const bool drawn = showsSomething(view) || view.backgroundColor().alpha > 0;
    if (drawn && view.frame().width > 0 && view.frame().height > 0) {
        const CGRect full = view.convertRectToWindow(view.bounds());
        if (std::optional<CGRect> part = shownPart(view, full)) {
            EXPECT_TRUE(part->x <= full.x + slop && part->x + part->width >= full.x + full.width - slop)
                << view.identifier() << " at " << describe(full) << " shows only " << describe(*part);
        }
    }
    for (UIView* sub : view.subviews())
        checkNothingCutAtTheSides(*sub);
}

// Nothing a page shows lies under the tab bar `tabBar` but the tab bar's own.
void checkNothingUnderTheTabBar(UIView& view, const UIView& tabBar)
{
    if (&view == &tabBar || view.isHidden() || view.alpha() < 0.01f)
        return;
    if (showsSomething(view) && view.frame().width > 0 && view.frame().height > 0) {
        const CGRect bar = tabBar.convertRectToWindow(tabBar.bounds());
        CGRect under;
        if (std::optional<CGRect> part = shownPart(view, view.convertRectToWindow(view.bounds()))) {
            EXPECT_FALSE(intersectRects(*part, bar, under) && under.height > slop)
                << view.identifier() << " at " << describe(*part) << " under the tab bar at " << describe(bar);
        }
    }
    for (UIView* sub : view.subviews())
        checkNothingUnderTheTabBar(*sub, tabBar);
}

void checkScreen(const SdkScreenCatalog::Screen& screen, CGSize size, UIView* tabBar)
{
    std::vector<Shown> shown;
    UIView* card = nullptr;
    std::vector<CGRect> footers;
    for (UIWindow* window : UIApplication::sharedApplication().windows()) {
        if (window->isHidden())
            continue;
        EXPECT_EQ((CGRect { 0, 0, size.width, size.height }), window->frame()) << window->identifier();
        collect(*window, shown);
        if (tabBar && tabBar->window() == window)
            checkNothingUnderTheTabBar(*window, *tabBar);
        std::vector<UIView*> views { window };
        while (!views.empty()) {
            UIView* view = views.back();
            views.pop_back();
            if (view->isHidden())
                continue;
            // As much of it as its list shows.
            if (view->identifier() == PLRefreshViewController::footerIdentifier) {
                if (std::optional<CGRect> part = shownPart(*view, view->convertRectToWindow(view->bounds())))
                    footers.push_back(*part);
            }
            views.insert(views.end(), view->subviews().begin(), view->subviews().end());
        }
        if (!screen.card.empty() && !card)
            card = window->findViewByIdentifier(screen.card);
    }
    ASSERT_FALSE(shown.empty()) << "the screen shows nothing";
    std::optional<CGRect> all;
    for (const Shown& part : shown) {
        const CGRect r = part.rect;
        EXPECT_TRUE(
            r.x >= -slop && r.y >= -slop && r.x + r.width <= size.width + slop && r.y + r.height <= size.height + slop)
            << part.what << " at " << describe(r) << " is cut by the window";
        if (!part.inBar)
            all = all ? unionRects(*all, r) : r;
        // A list's footer ("已全部加载完毕") never lies over its empty-list picture.
        CGRect overlap;
        for (const CGRect& footer : footers) {
            EXPECT_FALSE(part.picture && intersectRects(footer, r, overlap) && overlap.height > slop)
                << part.what << " at " << describe(r) << " under the footer at " << describe(footer);
        }
    }
    ASSERT_TRUE(all) << "the screen shows nothing but its bar";
    if (!screen.barTitle.empty()) {
        // The bar spans the window: its title in the middle, a way back at its left.
        bool titled = false, back = false;
        for (const Shown& part : shown) {
            if (!part.inBar)
                continue;
            const CGRect r = part.rect;
            titled = titled || (part.text == screen.barTitle && std::abs(r.x + r.width / 2 - size.width / 2) < 20);
            back = back || (part.button && r.x + r.width < size.width / 4);
        }
        EXPECT_TRUE(titled) << "the bar's title \"" << screen.barTitle << "\" in its middle";
        EXPECT_TRUE(back) << "a way back at the bar's left";
    }
    if (!screen.card.empty()) {
        ASSERT_TRUE(card) << screen.card;
        const CGRect box = card->convertRectToWindow(card->bounds());
        EXPECT_NEAR(size.width / 2, box.x + box.width / 2, slop) << "the card " << describe(box);
        if (box.height <= size.height)
            EXPECT_NEAR(size.height / 2, box.y + box.height / 2, slop) << "the card " << describe(box);
        else
            EXPECT_FLOAT_EQ(0, box.y) << "a card taller than the window starts at its top";
        checkNothingCutAtTheSides(*card);
        return;
    }
    // A page stands in the middle: what it shows is about as far from either side.
    const float left = all->x;
    const float right = size.width - (all->x + all->width);
    EXPECT_LT(std::abs(left - right), 60) << "what the page shows spans " << describe(*all);
}

class SdkScreenGeometry : public testing::TestWithParam<CGSize> { };

TEST_P(SdkScreenGeometry, EveryScreenLiesInsideTheWindowAndCardsAreCentred)
{
    const CGSize size = GetParam();
    SdkScreenCatalog catalog(VOREL_HOST_BUNDLE, size);
    for (const SdkScreenCatalog::Screen& screen : SdkScreenCatalog::screens()) {
        SCOPED_TRACE(screen.name);
        catalog.open(screen);
        checkScreen(screen, size, catalog.shownTabBar());
    }
}

TEST_P(SdkScreenGeometry, AScreenFollowsTheWindowWhenItIsResized)
{
    const CGSize size = GetParam();
    // Each screen opens at another of the sizes and the window then takes this one.
    const CGSize first = size.width == 1280 ? CGSize { 640, 360 } : CGSize { 1280, 720 };
    SdkScreenCatalog catalog(VOREL_HOST_BUNDLE, first);
    for (const SdkScreenCatalog::Screen& screen : SdkScreenCatalog::screens()) {
        SCOPED_TRACE(screen.name);
        catalog.resize(first);
        catalog.open(screen);
        catalog.resize(size);
        checkScreen(screen, size, catalog.shownTabBar());
    }
}

INSTANTIATE_TEST_SUITE_P(FiveWindows, SdkScreenGeometry, testing::ValuesIn(SdkScreenCatalog::windowSizes()),
    [](const testing::TestParamInfo<CGSize>& info) {
        return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
    });

} // namespace
} // namespace vorel::test

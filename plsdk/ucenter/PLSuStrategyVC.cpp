/*
 * Puts two child screens on the pages of a queuing scroll view and keeps a two-button switch in
 * step with it. Child order, button order and holder identifiers share one index, and a button's
 * tag is that index plus firstTag. Taps and swipes both end in scrollingEnded(), which works out
 * the page from the offset and has showPage() load its screen if it was not shown before. The
 * scroll view asks for neighbouring holders through its delegate calls, and layOut() places
 * everything again whenever the size changes.
 */
#include "plsdk/ucenter/PLSuStrategyVC.h"

#include "platform/uikit/UIBarMetrics.h"
#include "platform/uikit/UINavigationController.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLPingVC.h"
#include "plsdk/ucenter/PLStrategyVC.h"

#include <cmath>

namespace vorel {

namespace {

const UIColor purple = UIColorExtension::colorWithHexString("6137E7");
const UIColor white { 1, 1, 1, 1 };
// Each page's holder is reused only for its own page, so a screen never moves to another page.
const char* const holderIdentifiers[] = { "PLSuStrategyVC.page0", "PLSuStrategyVC.page1" };

} // namespace

PLSuStrategyVC::PLSuStrategyVC()
{
    // Laid out in whole-screen positions, under the bars.
    setEdgesForExtendedLayout(UIRectEdgeAll);
    // The order sets the page index: articles are page 0 and reviews page 1, as in the titles and
    // holder identifiers.
    addChildViewController(std::make_shared<PLStrategyVC>());
    addChildViewController(std::make_shared<PLPingVC>());
    m_shown.assign(childViewControllers().size(), false);
}

PLSuStrategyVC::~PLSuStrategyVC()
{
    // The delegates are cleared first so that taking the views apart cannot call back into this
    // object.
    m_scrollView.setQueuingDelegate(nullptr);
    m_scrollView.setDelegate(nullptr);
    for (const auto& child : childViewControllers()) {
        // viewIfLoaded() leaves a page that was never shown unloaded, where view() would load it
        // just to remove it.
        if (UIView* page = child->viewIfLoaded())
            page->removeFromSuperview();
    }
    for (auto& button : m_buttons)
        button->removeFromSuperview();
    m_topView.removeFromSuperview();
    m_scrollView.removeFromSuperview();
}

void PLSuStrategyVC::viewDidLoad()
{
    UIViewController::viewDidLoad();
    initUI();
}

void PLSuStrategyVC::initUI()
{
    navigationItem().setTitle("攻略");
    m_backBtn.setFrame({ 0, 0, 25, 25 });
    m_backBtn.setIdentifier("PLSuStrategyVC.back");
    m_backBtn.setImageForState(PLSDKResources::sdkImageNamed("PL_nav_back.png"), UIControlStateNormal);
    m_backBtn.setTouchUpInside([this](UIButton&) { goBack(); });
    auto left = std::make_shared<UIBarButtonItem>();
    left->customView = &m_backBtn;
    navigationItem().setLeftBarButtonItem(std::move(left));
    view()->setBackgroundColor(UIColorExtension::colorWithHexString("#F9F9F9"));

    m_topView.setIdentifier("PLSuStrategyVC.switch");
    m_topView.setBackgroundColor(white);
    // The style is a copy, so the changes count only once setLayer() hands it back. A radius of 36
    // / 2 = 18 makes the ends half circles.
    CALayerStyle style = m_topView.layer();
    style.borderWidth = 1;
    style.borderColor = purple;
    style.cornerRadius = switchHeight / 2;
    style.masksToBounds = true;
    m_topView.setLayer(style);
    const char* titles[] = { "攻略", "评论" };
    for (size_t i = 0; i < std::size(titles); ++i) {
        // The buttons cover 0 to 120 and 120 to 240 of the switch.
        auto button
            = std::make_unique<UIButton>(CGRect { float(i) * switchWidth / 2, 0, switchWidth / 2, switchHeight });
        button->setIdentifier(std::string("PLSuStrategyVC.") + (i == 0 ? "articles" : "reviews"));
        button->setTag(firstTag + int64_t(i));
        button->setTitle(titles[i]);
        button->setTitleFont(UIFont::systemFontOfSize(14));
        button->setTitleColorForState(UIColorExtension::colorWithHexString("#333333"), UIControlStateNormal);
        button->setTitleColorForState(white, UIControlStateSelected);
        button->setBackgroundColor(white);
        button->setTouchUpInside([this](UIButton& sender) { doBtnClick(sender); });
        m_topView.addSubview(button.get());
        m_buttons.push_back(std::move(button));
    }
    // select() only paints the buttons, so m_nowBtn is set beside it here and at its other calls.
    select(*m_buttons.front());
    m_nowBtn = m_buttons.front().get();
    view()->addSubview(&m_topView);

    m_scrollView.setIdentifier("PLSuStrategyVC.pages");
    m_scrollView.setPagingEnabled(true);
    m_scrollView.setBounces(false);
    m_scrollView.setQueuingDelegate(this);
    m_scrollView.setDelegate(this);
    view()->addSubview(&m_scrollView);
    // Sizes come first, then the holder, then the screen: showPage() looks up the holder among the
    // scroll view's pages and takes its bounds for the child.
    layOut();
    m_scrollView.displayPageView(holder(0));
    showPage(0);
}

void PLSuStrategyVC::viewWillLayoutSubviews()
{
    layOut();
}

void PLSuStrategyVC::layOut()
{
    const CGRect box = view()->bounds();
    const float top = UIBarMetrics::current().bottomGap > 0 ? 109 : 85;
    m_topView.setFrame({ (box.width - switchWidth) / 2, top, switchWidth, switchHeight });
    // Without a bottom gap this is 85 + 36 + 10 = 131; in a box 667 high with a 49-point tab bar
    // the pages are then 667 - 131 - 49 = 487 high.
    const float pagesTop = top + switchHeight + 10;
    // The pages end at the tab bar's top, so nothing of theirs lies under it.
    const float pageHeight = std::max(0.f, box.height - pagesTop - UIBarMetrics::current().tabBarHeight);
    m_scrollView.setFrame({ 0, pagesTop, box.width, pageHeight });
    m_scrollView.setContentSize({ box.width * float(childViewControllers().size()), pageHeight });
    // Offsets are in points, so a new width needs a new one: page 1 lies at 375 when the box is
    // 375 wide, but at 667 when it is 667 wide.
    if (const UIQueuingPageView* focused = m_scrollView.focusedPage())
        m_scrollView.setContentOffset({ float(focused->pageIndex()) * box.width, 0 });
    for (size_t index = 0; index < m_shown.size(); ++index) {
        UIQueuingPageView* page = holderOf(index);
        // The flag is tested before view() is called, so a layout pass does not load a screen that
        // was not shown yet.
        if (m_shown[index] && page)
            childViewControllers()[index]->view()->setFrame(page->bounds());
    }
}

void PLSuStrategyVC::select(UIButton& button)
{
    for (auto& each : m_buttons) {
        const bool selected = each.get() == &button;
        each->setSelected(selected);
        each->setBackgroundColor(selected ? purple : white);
    }
}

void PLSuStrategyVC::doBtnClick(UIButton& sender)
{
    if (&sender == m_nowBtn)
        return;
    select(sender);
    m_nowBtn = &sender;
    const float width = m_scrollView.frame().width;
    // Tag 11 gives page 1, so at a width of 375 the offset is 375.
    m_scrollView.setContentOffset({ float(sender.tag() - firstTag) * width, m_scrollView.contentOffset().y });
    // The UI kit's scrolling lands at once: its end follows here.
    scrollingEnded(false);
}

void PLSuStrategyVC::scrollViewDidEndDecelerating(UIScrollView&)
{
    scrollingEnded(true);
}

void PLSuStrategyVC::scrollingEnded(bool bySwipe)
{
    const float width = m_scrollView.frame().width;
    // Before the first layout the width can be 0, which must not be divided by.
    if (width <= 0)
        return;
    // Rounds to the nearest page: an offset of 370 at a width of 375 gives 0.99, so page 1.
    const float position = std::round(m_scrollView.contentOffset().x / width);
    // Tested while still a float, since converting a negative value to size_t is undefined.
    if (position < 0 || position >= float(m_buttons.size()))
        return;
    const size_t index = size_t(position);
    showPage(index);
    if (bySwipe && m_buttons[index].get() != m_nowBtn) {
        select(*m_buttons[index]);
        m_nowBtn = m_buttons[index].get();
    }
}

void PLSuStrategyVC::showPage(size_t index)
{
    // Each screen is placed once; later visits find the flag set and return.
    if (index >= m_shown.size() || m_shown[index])
        return;
    UIQueuingPageView* page = holderOf(index);
    if (!page)
        return;
    // Set only when a holder was found, so a call that came too early can be repeated later.
    m_shown[index] = true;
    const std::shared_ptr<UIViewController>& child = childViewControllers()[index];
    // The child's view is loaded, sized, added and laid out between the two appearance calls, so
    // the transition ends with the screen in place.
    child->beginAppearanceTransition(true);
    child->view()->setFrame(page->bounds());
    page->addSubview(child->view());
    child->view()->setNeedsLayout();
    child->view()->layoutIfNeeded();
    child->endAppearanceTransition();
}

UIQueuingPageView* PLSuStrategyVC::holderOf(size_t index) const
{
    // Matches by page index, not by position in the list; null means the scroll view has no holder
    // for that page at present.
    for (UIQueuingPageView* page : m_scrollView.pages()) {
        if (page->pageIndex() == index)
            return page;
    }
    return nullptr;
}

std::unique_ptr<UIQueuingPageView> PLSuStrategyVC::holder(size_t index)
{
    // Null past the last page is also how pageViewAfter() tells the scroll view that there is
    // nothing more.
    if (index >= std::size(holderIdentifiers) || index >= childViewControllers().size())
        return nullptr;
    std::unique_ptr<UIQueuingPageView> page = m_scrollView.dequeueReusablePageView(holderIdentifiers[index]);
    if (!page)
        page = std::make_unique<UIQueuingPageView>(holderIdentifiers[index]);
    // Set on reused and new holders alike, because holderOf() and the neighbour calls rely on it.
    page->setPageIndex(index);
    return page;
}

std::unique_ptr<UIQueuingPageView> PLSuStrategyVC::pageViewBefore(UIQueuingScrollView&, const UIQueuingPageView& page)
{
    // The index is tested before the subtraction, as an unsigned 0 - 1 would wrap to a huge page
    // number.
    return page.pageIndex() == 0 ? nullptr : holder(page.pageIndex() - 1);
}

std::unique_ptr<UIQueuingPageView> PLSuStrategyVC::pageViewAfter(UIQueuingScrollView&, const UIQueuingPageView& page)
{
    return holder(page.pageIndex() + 1);
}

void PLSuStrategyVC::goBack()
{
    // Through the tab's container, as the other tabs close: the request goes
    // to what presented the user centre. Sent to the tab bar itself, it would
    // be taken for a stray close request and ignored.
    UINavigationController* navigation = navigationController();
    if (!navigation)
        return;
    // This screen may go with the container: nothing after this touches it.
    navigation->dismissViewController(true, [] {
        if (!ShareVale::sharedInstance().isHideSuspend())
            TSQHelperBtn::show();
    });
}

} // namespace vorel

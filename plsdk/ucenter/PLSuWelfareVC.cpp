/*
 * Builds and drives a horizontal pager of child screens under a strip of selector buttons. Button,
 * title, child controller and page offset share one index, so page i starts at i times the page
 * width. A tap moves the offset and then loads the page; a finished swipe loads the page and then
 * goes through the same tap handler to move the selection. m_nowBtn records the selected page, and
 * each layout pass works the offset out again from it.
 */
#include "plsdk/ucenter/PLSuWelfareVC.h"

#include "platform/uikit/UIBarMetrics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/core/UIViewExtension.h"
#include "plsdk/ucenter/PLActivityVC.h"
#include "plsdk/ucenter/PLGiftVC.h"
#include "plsdk/ucenter/PLServerVC.h"
#include "plsdk/ucenter/PLWelfareVC.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

// Same order as the controllers in addVcs(): the title at index i stands over child i.
constexpr const char* titles[PLSuWelfareVC::pageCount] = { "福利", "活动", "礼包", "开服" };

UIColor purple()
{
    return UIColorExtension::colorWithHexString("6137E7");
}

} // namespace

PLSuWelfareVC::PLSuWelfareVC()
{
    // Laid out in whole-screen positions, under the bars.
    setEdgesForExtendedLayout(UIRectEdgeAll);
}

PLSuWelfareVC::~PLSuWelfareVC()
{
    // The scroll view holds this screen as a plain delegate pointer, so that link is cut before
    // the view is taken down. The members own these views, so they leave their superviews before
    // they are freed.
    if (m_scrollView) {
        m_scrollView->setDelegate(nullptr);
        m_scrollView->removeFromSuperview();
    }
    if (m_topView)
        m_topView->removeFromSuperview();
    // The bar borrows the back button: it must not hold it past this screen.
    if (UINavigationController* navigation = navigationController()) {
        // The bar is cleared only while it still shows this screen's item; an item set by another
        // screen stays.
        if (navigation->navigationBar().item() == &navigationItem())
            navigation->navigationBar().setItem(nullptr);
    }
}

UIButton& PLSuWelfareVC::backBtn()
{
    if (!m_backBtn) {
        m_backBtn = std::make_unique<UIButton>(CGRect { 0, 0, 25, 25 });
        m_backBtn->setIdentifier("PLSuWelfareVC.back");
        m_backBtn->setImageForState(PLSDKResources::sdkImageNamed("PL_nav_back.png"), UIControlStateNormal);
        m_backBtn->setTouchUpInside([this](UIButton&) { goBack(); });
    }
    return *m_backBtn;
}

UIView& PLSuWelfareVC::topView()
{
    if (!m_topView) {
        // Leaves 32 points on each side: a 375-point screen gives a strip of 311 and four buttons
        // of 77.75.
        const float width = view()->bounds().width - 64;
        const float y = UIBarMetrics::current().bottomGap > 0 ? 109 : 85;
        m_topView = std::make_unique<UIView>(CGRect { 32, y, width, 36 });
        m_topView->setIdentifier("PLSuWelfareVC.top");
        m_topView->setCenter({ view()->bounds().width / 2, m_topView->center().y });
        m_topView->setBackgroundColor({ 1, 1, 1, 1 });
        UIViewExtension::setLayerBorderWidthBorderColor(*m_topView, 1, purple());
        UIViewExtension::setLayerCornerRadius(*m_topView, 18);
        const float buttonWidth = width / float(pageCount);
        for (size_t i = 0; i < pageCount; ++i) {
            auto button = std::make_unique<UIButton>(CGRect { buttonWidth * float(i), 0, buttonWidth, 36 });
            button->setIdentifier(std::string("PLSuWelfareVC.tab") + std::to_string(i));
            // The tag carries the page index: tags 10 to 13 less firstTag give pages 0 to 3, which
            // doBtnClick() and the layout pass rely on.
            button->setTag(firstTag + int64_t(i));
            button->setTitle(titles[i]);
            button->setTitleFont(UIFont::systemFontOfSize(14));
            button->setTitleColorForState(UIColorExtension::colorWithHexString("#333333"), UIControlStateNormal);
            button->setTitleColorForState({ 1, 1, 1, 1 }, UIControlStateSelected);
            button->setBackgroundImageForState(UIImage::imageWithColor({ 1, 1, 1, 1 }), UIControlStateNormal);
            button->setBackgroundImageForState(UIImage::imageWithColor(purple()), UIControlStateSelected);
            button->setTouchUpInside([this](UIButton& tapped) { doBtnClick(tapped); });
            m_topView->addSubview(button.get());
            m_buttons.push_back(std::move(button));
        }
        // The first selection is set directly, because doBtnClick() would also build the scroll
        // view and scroll it.
        m_buttons.front()->setSelected(true);
        m_nowBtn = m_buttons.front().get();
    }
    return *m_topView;
}

UIScrollView& PLSuWelfareVC::scrollView()
{
    if (!m_scrollView) {
        const CGRect box = view()->bounds();
        const bool bottomInset = UIBarMetrics::current().bottomGap > 0;
        // Measured from the strip, which this call builds if needed. With no bottom gap the strip
        // ends at 85 + 36 = 121, so the pages start at 142.
        const float top = UIViewExtension::bottom(topView()) + 21;
        const float bottom = bottomInset ? 83 : 49;
        m_scrollView = std::make_unique<UIScrollView>(CGRect { 0, top, box.width, box.height - top - bottom });
        m_scrollView->setIdentifier("PLSuWelfareVC.pages");
        m_scrollView->setContentSize({ float(pageCount) * box.width, 0 });
        m_scrollView->setPagingEnabled(true);
        m_scrollView->setBounces(false);
        m_scrollView->setBackgroundColor({ 0, 0, 0, 0 });
        m_scrollView->setDelegate(this);
    }
    return *m_scrollView;
}

void PLSuWelfareVC::viewWillLayoutSubviews()
{
    // Reads the members and not the getters, so a layout pass before set-up builds nothing.
    if (!m_topView || !m_scrollView)
        return;
    const CGRect box = view()->bounds();
    // The page comes from the selected button, since the old offset was measured in the old width.
    // With page 2 selected, a width going from 375 to 667 moves the offset from 750 to 1334.
    const size_t shown = m_nowBtn ? size_t(m_nowBtn->tag() - firstTag) : 0;
    CGRect top = m_topView->frame();
    top.width = box.width - 64;
    top.x = 32;
    m_topView->setFrame(top);
    const float buttonWidth = top.width / float(pageCount);
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setFrame({ buttonWidth * float(i), 0, buttonWidth, top.height });
    const float pagesTop = UIViewExtension::bottom(*m_topView) + 21;
    const float bottom = UIBarMetrics::current().bottomGap > 0 ? 83 : 49;
    // A screen shorter than the strip and bottom margin gives height 0, not a negative one.
    const CGRect pages { 0, pagesTop, box.width, std::max(0.f, box.height - pagesTop - bottom) };
    m_scrollView->setFrame(pages);
    m_scrollView->setContentSize({ float(pageCount) * pages.width, 0 });
    m_scrollView->setContentOffset({ float(shown) * pages.width, 0 });
    for (size_t i = 0; i < childViewControllers().size(); ++i) {
        // viewIfLoaded() leaves pages the player has not reached unloaded; asking for view() would
        // load them all.
        if (UIView* page = childViewControllers()[i]->viewIfLoaded())
            page->setFrame({ float(i) * pages.width, 0, pages.width, pages.height });
    }
}

UIButton* PLSuWelfareVC::buttonOfPage(size_t index) const
{
    return index < m_buttons.size() ? m_buttons[index].get() : nullptr;
}

void PLSuWelfareVC::viewDidLoad()
{
    UIViewController::viewDidLoad();
    initUI();
}

void PLSuWelfareVC::initUI()
{
    navigationItem().setTitle("福利");
    // The bar item is given a plain pointer to this holder, so the member keeps it alive.
    m_backHolder = std::make_unique<UIView>(backBtn().bounds());
    m_backHolder->addSubview(&backBtn());
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView = m_backHolder.get();
    navigationItem().setLeftBarButtonItem(item);
    view()->setBackgroundColor(UIColorExtension::colorWithHexString("#F9F9F9"));
    view()->addSubview(&topView());
    // The children must exist before the closing call below, which loads page 0 and would
    // otherwise find no child and return.
    addVcs();
    view()->addSubview(&scrollView());
    scrollViewDidEndScrollingAnimation(scrollView());
}

void PLSuWelfareVC::addVcs()
{
    addChildViewController(std::make_shared<PLWelfareVC>());
    addChildViewController(std::make_shared<PLActivityVC>());
    addChildViewController(std::make_shared<PLGiftVC>());
    addChildViewController(std::make_shared<PLServerVC>());
}

size_t PLSuWelfareVC::pageIndex()
{
    const float width = scrollView().bounds().width;
    const float offset = scrollView().contentOffset().x;
    // The negated tests also turn away NaN, and a zero width is never divided by. Otherwise the
    // fraction is dropped: offset 750 at width 375 is page 2.
    if (!(width > 0) || !(offset > 0))
        return 0;
    return size_t(std::trunc(offset / width));
}

void PLSuWelfareVC::scrollViewDidEndScrollingAnimation(UIScrollView& scroll)
{
    const size_t index = pageIndex();
    if (index >= childViewControllers().size())
        return;
    const std::shared_ptr<UIViewController>& page = childViewControllers()[index];
    // A loaded page is already in the scroll view, so repeated calls for it do nothing.
    if (page->isViewLoaded())
        return;
    const CGRect box = scroll.bounds();
    UIView* pageView = page->view();
    pageView->setFrame({ scroll.contentOffset().x, 0, box.width, box.height });
    scroll.contentView().addSubview(pageView);
}

void PLSuWelfareVC::scrollViewDidEndDecelerating(UIScrollView& scroll)
{
    scrollViewDidEndScrollingAnimation(scroll);
    // On the page already selected this changes nothing. Otherwise it moves the selection and sets
    // the offset to the exact page start; its own load step then finds the view loaded.
    if (UIButton* button = buttonOfPage(pageIndex()))
        doBtnClick(*button);
}

void PLSuWelfareVC::doBtnClick(UIButton& button)
{
    if (&button == m_nowBtn)
        return;
    button.setSelected(true);
    if (m_nowBtn)
        m_nowBtn->setSelected(false);
    // Recorded before the scroll and the page load, so a layout pass from here on keeps the new
    // page.
    m_nowBtn = &button;
    UIScrollView& scroll = scrollView();
    scroll.setContentOffset({ float(button.tag() - firstTag) * scroll.bounds().width, scroll.contentOffset().y });
    // The scroll view moves at once: its scroll has ended here.
    scrollViewDidEndScrollingAnimation(scroll);
}

void PLSuWelfareVC::goBack()
{
    // Outside a navigation container nothing is dismissed and the helper button is not brought
    // back.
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

/*
 * Keeps a stack of child controllers whose last entry is the screen on show, beneath a navigation
 * bar. Pushing and popping change the child list first and then call showTop, which swaps the
 * views, hands the new screen's item to the bar and runs the appearance calls around a layout.
 * Until this controller's own view is loaded just the stack changes; loadView then shows whatever
 * is on top. Page frames are worked out in viewWillLayoutSubviews.
 */
#include "platform/uikit/UINavigationController.h"

#include "platform/uikit/UIBarMetrics.h"
#include "platform/uikit/UIPageLayout.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/MainThread.h"

namespace vorel {

UINavigationController::UINavigationController(std::shared_ptr<UIViewController> root)
{
    setNavigationControllerSelf(this);
    if (root)
        addChildViewController(std::move(root));
}

UIViewController* UINavigationController::topViewController() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto& stack = childViewControllers();
    return stack.empty() ? nullptr : stack.back().get();
}

UIViewController* UINavigationController::shownScreen()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIViewController* top = topViewController();
    // An empty stack makes the controller stand for itself, so the result is never null.
    return top ? top : this;
}

bool UINavigationController::hidesBottomBar() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto& stack = viewControllers();
    // The whole stack counts, not just the top: with A, B, C where B alone asks for hiding, C
    // still hides the bar. The root's own flag is ignored.
    for (const auto& screen : stack) {
        if (screen.get() != stack.front().get() && screen->hidesBottomBarWhenPushed())
            return true;
    }
    return false;
}

float UINavigationController::barAreaHeight() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return UIBarMetrics::current().topBarHeight;
}

void UINavigationController::loadView()
{
    VOREL_ASSERT_MAIN_THREAD();
    setOwnedView(std::make_unique<UIView>(UIScreen::mainScreen().bounds()));
    view()->setBackgroundColor({ 1, 1, 1, 1 });
    // Added before showTop, which inserts the page at index 0 and so keeps it behind the bar.
    view()->addSubview(&m_bar);
    showTop(nullptr);
}

void UINavigationController::viewWillLayoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect box = view()->bounds();
    // A hidden bar keeps its frame but takes no room from the page. With a bar area of 64 in a 320
    // by 568 box, the page starts at 64 and is 504 high; hidden, or with the top edge extended, it
    // gets all 568.
    const float bar = m_bar.isHidden() ? 0 : barAreaHeight();
    m_bar.setFrame({ 0, 0, box.width, barAreaHeight() });
    m_bar.layoutSubviews();
    if (UIViewController* top = topViewController()) {
        const CGRect page
            = top->edgesForExtendedLayout() & UIRectEdgeTop ? box : CGRect { 0, bar, box.width, box.height - bar };
        top->view()->setFrame(top->stretchesAcrossWidth() ? page : UIPageLayout::column(page));
    }
}

UIView* UINavigationController::scrollStandIn(CGPoint point)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIViewController* top = topViewController();
    // Asks for the view without loading it, so a scroll lookup never triggers a screen's load.
    UIView* page = top ? top->viewIfLoaded() : nullptr;
    return page && isViewLoaded() ? UIPageLayout::besideColumn(*view(), *page, point) : nullptr;
}

void UINavigationController::showTop(UIViewController* previous)
{
    // Nothing is lost by returning here, as loadView calls this again with no previous screen.
    if (!isViewLoaded())
        return;
    UIViewController* top = topViewController();
    if (previous && previous != top) {
        // The old view is taken out between the two calls, so the old screen's disappearance is
        // complete before the new one starts to appear.
        previous->beginAppearanceTransition(false);
        if (UIView* view = previous->viewIfLoaded())
            view->removeFromSuperview();
        previous->endAppearanceTransition();
    }
    if (!top) {
        m_bar.setItem(nullptr);
        return;
    }
    // The bar takes the item once the screen has loaded: a screen names
    // itself and its bar buttons in viewDidLoad. (Taking it before the load
    // left such a root screen's bar empty; pinned by
    // UINavigationController.TheBarShowsWhatTheScreenNamesWhenItLoads.)
    UIView* view = top->view();
    m_bar.setItem(&top->navigationItem());
    this->view()->insertSubviewAtIndex(view, 0);
    view->setNeedsLayout();
    this->view()->setNeedsLayout();
    // A tab bar around the stack hides its bar for a screen pushed with
    // hidesBottomBarWhenPushed, and shows it again once that screen is gone.
    if (UIViewController* parent = parentViewController(); parent && parent->isViewLoaded())
        parent->view()->setNeedsLayout();
    // Layout runs inside the transition, so the page has its frame before the appearance is
    // reported as ended.
    top->beginAppearanceTransition(true);
    this->view()->layoutIfNeeded();
    top->endAppearanceTransition();
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> controller, bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!controller)
        return;
    UIViewController* previous = topViewController();
    addChildViewController(std::move(controller));
    showTop(previous);
}

std::shared_ptr<UIViewController> UINavigationController::popViewController(bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The root is never popped; the call then returns null and changes nothing.
    if (childViewControllers().size() < 2)
        return nullptr;
    // This reference keeps the screen alive after it leaves the child list, while showTop still
    // uses it and the bar still points at its item.
    std::shared_ptr<UIViewController> popped = childViewControllers().back();
    popped->removeFromParentViewController();
    showTop(popped.get());
    return popped;
}

void UINavigationController::popToRootViewController(bool animated)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Runs a full pop per screen, so with a loaded view the screens in between each become top and
    // get appearance calls on the way down.
    while (childViewControllers().size() > 1)
        popViewController(animated);
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_bar.setHidden(hidden);
    // Before loading, the flag alone is enough, since the first layout reads it. Afterwards the
    // page must be resized at once to take or give back the bar's room.
    if (isViewLoaded()) {
        view()->setNeedsLayout();
        view()->layoutIfNeeded();
    }
}

} // namespace vorel

// Presenting puts the presented view on top of the presenter's window; the
// presenter keeps the presented controller alive until it dismisses it.
// Transitions are immediate: what a phone animates here is only movement.
#include "platform/uikit/UIViewController.h"

#include "platform/uikit/UIPageLayout.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <utility>

namespace vorel {

UIViewController::~UIViewController()
{
    // The presented controller may be held elsewhere and outlive this one, so its view leaves the
    // window and its raw pointer back here is cleared. No disappearance callbacks run on this
    // path.
    if (m_presented) {
        if (UIView* view = m_presented->viewIfLoaded())
            view->removeFromSuperview();
        m_presented->m_presenting = nullptr;
    }
    for (const auto& child : m_children)
        child->m_parent = nullptr;
    // The view may have been given to another controller since; its delegate is cleared only while
    // it still names this one.
    if (UIView* view = m_view.get(); view && view->viewDelegate() == this)
        view->setViewDelegate(nullptr);
}

UIView* UIViewController::view()
{
    VOREL_ASSERT_MAIN_THREAD();
    // m_view is weak: if the view has been destroyed, the next call loads a new one and
    // viewDidLoad() runs again. A loadView() override must not call view() before setting one, or
    // it recurses.
    if (!m_view) {
        loadView();
        if (!m_view)
            UIViewController::loadView();
        viewDidLoad();
    }
    return m_view.get();
}

void UIViewController::setView(UIView* view)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (UIView* old = m_view.get(); old && old->viewDelegate() == this)
        old->setViewDelegate(nullptr);
    m_view = view ? view->weakPtr() : WeakPtr<UIView>();
    if (view)
        view->setViewDelegate(this);
}

void UIViewController::setOwnedView(std::unique_ptr<UIView> view)
{
    // The raw pointer is taken before the move empties `view`. A view owned before is destroyed
    // only by the assignment, once setView() has let go of it.
    setView(view.get());
    m_ownedView = std::move(view);
}

void UIViewController::loadView()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Sized as the page will stand, so that a screen laying itself out as it
    // loads works in its column.
    const CGRect screen = UIScreen::mainScreen().bounds();
    const CGRect page = m_stretchesAcrossWidth ? screen : UIPageLayout::column(screen);
    setOwnedView(std::make_unique<UIView>(CGRect { 0, 0, page.width, page.height }));
}

void UIViewController::setTitle(std::string title)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_title = std::move(title);
    m_navigationItem.setTitle(m_title);
}

UINavigationController* UIViewController::navigationController()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Starts at this controller and goes outwards, so the nearest one wins. Only parents are
    // followed: a presented controller does not find its presenter's navigation controller.
    for (UIViewController* controller = this; controller; controller = controller->m_parent) {
        if (controller->m_navigationSelf)
            return controller->m_navigationSelf;
    }
    return nullptr;
}

UITabBarController* UIViewController::tabBarController()
{
    VOREL_ASSERT_MAIN_THREAD();
    for (UIViewController* controller = this; controller; controller = controller->m_parent) {
        if (controller->m_tabBarSelf)
            return controller->m_tabBarSelf;
    }
    return nullptr;
}

// The view hands events to its controller, which passes them on to the view's superview. Asking
// never loads the view.
UIResponder* UIViewController::nextResponder() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const UIView* view = m_view.get();
    return view ? view->superview() : nullptr;
}

std::vector<UITouch> UIViewController::touchesForNextResponder(const std::vector<UITouch>& touches) const
{
    if (!nextResponder())
        return touches;
    // Touches arrive in the view's own coordinates and the superview expects its own: with the
    // view at (10, 20) and no transform, (5, 5) becomes (15, 25).
    std::vector<UITouch> converted = touches;
    for (UITouch& touch : converted)
        touch.location = m_view.get()->convertPointToSuperview(touch.location);
    return converted;
}

void UIViewController::addChildViewController(std::shared_ptr<UIViewController> child)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!child || child.get() == this)
        return;
    // Leaves any earlier parent first, so a controller is in one child list at a time; adding the
    // same child again moves it to the end.
    child->removeFromParentViewController();
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

void UIViewController::removeFromParentViewController()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIViewController* parent = std::exchange(m_parent, nullptr);
    if (!parent)
        return;
    // Keeps this controller alive until the erase is done.
    std::shared_ptr<UIViewController> self;
    auto& siblings = parent->m_children;
    auto found = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    if (found == siblings.end())
        return;
    self = std::move(*found);
    siblings.erase(found);
}

void UIViewController::presentViewController(
    std::shared_ptr<UIViewController> controller, bool, std::function<void()> completion)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A refused call does not run `completion`. A controller presents one other at a time, and a
    // further one has to be presented from the one on top.
    if (!controller || m_presented || controller->m_presenting)
        return;
    m_presented = controller;
    controller->m_presenting = this;
    UIView* presented = controller->view();
    // Without a window the view is not put anywhere, yet the controller still counts as presented
    // and gets its appearance callbacks.
    if (view()->window()) {
        UIView* window = view()->rootAncestor();
        // What it covers takes no more keys, as when UIKit takes the
        // presenter's views out of the window. Before, a game's box under
        // the user centre took the keys typed there.
        window->resignFirstResponderInside();
        presented->setFrame(window->bounds());
        presented->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        window->addSubview(presented);
    }
    controller->beginAppearanceTransition(true);
    // Layout is forced between the two halves of the transition, so viewDidAppear() finds the
    // subviews already laid out.
    presented->setNeedsLayout();
    presented->layoutIfNeeded();
    controller->endAppearanceTransition();
    if (completion)
        completion();
}

void UIViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_presented) {
        // With nothing presented here, the request goes to whoever presented this controller or
        // its nearest presented container. For a page inside a container that A presented, A
        // dismisses the whole container. With no presenter, only the completion runs.
        UIViewController* presenter = m_presenting;
        for (UIViewController* container = m_parent; !presenter && container; container = container->m_parent)
            presenter = container->m_presenting;
        if (presenter)
            presenter->dismissViewController(animated, std::move(completion));
        else if (completion)
            completion();
        return;
    }
    // Emptying m_presented first lets the callbacks below see nothing presented, while the local
    // reference keeps the controller alive to the end. The check on its own m_presented matters:
    // without it the nested call would climb back through this controller and could dismiss it
    // too.
    std::shared_ptr<UIViewController> dismissed = std::move(m_presented);
    // What the dismissed controller presents goes with it.
    if (dismissed->m_presented)
        dismissed->dismissViewController(false);
    dismissed->beginAppearanceTransition(false);
    if (UIView* view = dismissed->viewIfLoaded())
        view->removeFromSuperview();
    dismissed->endAppearanceTransition();
    // Cleared only after both disappearance callbacks, which can still reach the presenter through
    // it.
    dismissed->m_presenting = nullptr;
    if (completion)
        completion();
}

void UIViewController::beginAppearanceTransition(bool appearing)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_appearing = appearing;
    if (appearing) {
        // Loads the view first, so viewDidLoad() comes before viewWillAppear().
        view();
        viewWillAppear(false);
    } else {
        viewWillDisappear(false);
    }
}

void UIViewController::endAppearanceTransition()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Takes the direction stored by beginAppearanceTransition(), so the calls must be paired. It
    // changes before the callback, which therefore sees the new state.
    m_appeared = m_appearing;
    if (m_appearing)
        viewDidAppear(false);
    else
        viewDidDisappear(false);
}

} // namespace vorel

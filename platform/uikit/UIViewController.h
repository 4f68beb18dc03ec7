// UIViewController: a controller of one view, with the lifecycle UIKit
// gives it: the view is loaded on first use (loadView(), then
// viewDidLoad()), appears and disappears (will/did callbacks), and is laid
// out (viewWillLayoutSubviews() and viewDidLayoutSubviews() around its
// view's layout). A controller has a navigation item (its title and bar
// items in a navigation bar), child controllers, and may present another
// controller over its window, which it keeps until it dismisses it.
//
// Containers (navigation and tab bar controllers) name themselves to the
// controllers under them and answer through virtual hooks, so that this base
// knows none of them. A controller is a responder between its view and the
// view's superview.
//
// A view set with setView() is borrowed (whoever made it keeps it); a view
// made by loadView() is the controller's own.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITabBarItem.h"
#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class UINavigationController;
class UITabBarController;

class UIViewController : public UIViewDelegate {
public:
    UIViewController() = default;
    ~UIViewController() override;

    // The controller's view, loaded on first use (loadView(), viewDidLoad()).
    UIView* view();
    // The view if loaded, else null, without loading it. A borrowed view
    // that went before the controller counts as not loaded.
    UIView* viewIfLoaded() const { return m_view.get(); }
    bool isViewLoaded() const { return m_view.get() != nullptr; }
    // Borrows `view` as the controller's view (no load callbacks run).
    void setView(UIView* view);

    const std::string& title() const { return m_title; }
    virtual void setTitle(std::string title);
    UINavigationItem& navigationItem() { return m_navigationItem; }
    // The button a tab bar shows for this controller.
    UITabBarItem& tabBarItem() { return m_tabBarItem; }
    const UITabBarItem& tabBarItem() const { return m_tabBarItem; }

    // The container this controller is a child of; null when none.
    UIViewController* parentViewController() const { return m_parent; }
    // The nearest navigation (tab bar) controller among this one and its parents.
    UINavigationController* navigationController();
    UITabBarController* tabBarController();
    // The screen this controller shows now: itself, or for a container the
    // screen on top of it.
    virtual UIViewController* shownScreen() { return this; }
    // Whether the screen on show asks a tab bar around it to hide.
    virtual bool hidesBottomBar() const { return false; }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(std::shared_ptr<UIViewController> child);
    void removeFromParentViewController();

    // Shows `controller`'s view over this one's window (over the whole
    // window, ending the editing it covers), keeping the controller until it
    // is dismissed; `completion` runs once it is shown. A controller that
    // already presents one presents nothing more.
    void presentViewController(
        std::shared_ptr<UIViewController> controller, bool animated, std::function<void()> completion = nullptr);
    // Dismisses what this controller presents, or, when it presents nothing,
    // this controller (from its presenter); a child controller that presents
    // nothing passes the request to the presenter of the nearest presented
    // container it lies in. `completion` runs after.
    virtual void dismissViewController(bool animated, std::function<void()> completion = nullptr);
    UIViewController* presentedViewController() const { return m_presented.get(); }
    UIViewController* presentingViewController() const { return m_presenting; }

    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }

    // The bars a screen's view runs under: a navigation controller gives a
    // screen that extends under the top its whole height (the bar drawn over
    // it), and a tab bar controller lets a screen that extends under the
    // bottom run under the tab bar. Screens laid out in whole-screen
    // positions (a top bar's height from the top) say so; the default keeps a
    // view between the bars.
    UIRectEdge edgesForExtendedLayout() const { return m_edgesForExtendedLayout; }
    void setEdgesForExtendedLayout(UIRectEdge edges) { m_edgesForExtendedLayout = edges; }

    // A page in a navigation controller is a phone-wide column in the middle
    // of a wider window (UIPageLayout); a page that places its own column
    // (its header spanning the window) stretches across the width instead.
    bool stretchesAcrossWidth() const { return m_stretchesAcrossWidth; }
    void setStretchesAcrossWidth(bool stretches) { m_stretchesAcrossWidth = stretches; }

    // Appearance: will on begin, did on end (containers call these).
    void beginAppearanceTransition(bool appearing);
    void endAppearanceTransition();
    bool isAppeared() const { return m_appeared; }

    // Lifecycle callbacks.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool) { }
    virtual void viewDidAppear(bool) { }
    virtual void viewWillDisappear(bool) { }
    virtual void viewDidDisappear(bool) { }
    virtual void viewWillLayoutSubviews() { }
    virtual void viewDidLayoutSubviews() { }

    // Called by the view's layout pass.
    void viewLayoutWillRun() override { viewWillLayoutSubviews(); }
    void viewLayoutDidRun() override { viewDidLayoutSubviews(); }

    // The view's superview.
    UIResponder* nextResponder() const override;

protected:
    // Takes `view` as the controller's own.
    void setOwnedView(std::unique_ptr<UIView> view);
    // A container names itself (its constructor), for navigationController()
    // and tabBarController() of the controllers under it.
    void setNavigationControllerSelf(UINavigationController* self) { m_navigationSelf = self; }
    void setTabBarControllerSelf(UITabBarController* self) { m_tabBarSelf = self; }
    // Touches in the view's superview's coordinates.
    std::vector<UITouch> touchesForNextResponder(const std::vector<UITouch>& touches) const override;

private:
    // Weak: a borrowed view may go before the controller.
    WeakPtr<UIView> m_view;
    std::unique_ptr<UIView> m_ownedView;
    std::string m_title;
    UINavigationItem m_navigationItem;
    UITabBarItem m_tabBarItem;
    UIViewController* m_parent { nullptr };
    UINavigationController* m_navigationSelf { nullptr };
    UITabBarController* m_tabBarSelf { nullptr };
    std::vector<std::shared_ptr<UIViewController>> m_children;
    std::shared_ptr<UIViewController> m_presented;
    UIViewController* m_presenting { nullptr };
    bool m_hidesBottomBarWhenPushed { false };
    UIRectEdge m_edgesForExtendedLayout { UIRectEdgeNone };
    bool m_stretchesAcrossWidth { false };
    bool m_appeared { false };
    bool m_appearing { false };
};

} // namespace vorel

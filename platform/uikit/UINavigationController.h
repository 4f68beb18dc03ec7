// UINavigationController: a stack of screens under a navigation bar. The top
// screen's view fills the area below the bar (the whole view while the bar
// is hidden), a phone-wide column on a wider window whose sides scroll it,
// and its navigation item fills the bar; pushing and popping move
// the appearance callbacks along. The controllers of the stack are its
// children.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <vector>

namespace vorel {

class UINavigationController : public UIViewController {
public:
    // With `root` as the stack's first screen (none: an empty stack).
    explicit UINavigationController(std::shared_ptr<UIViewController> root = nullptr);

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return childViewControllers(); }
    UIViewController* topViewController() const;
    virtual void pushViewController(std::shared_ptr<UIViewController> controller, bool animated);
    // Pops the top screen unless it is the root; returns the popped one.
    virtual std::shared_ptr<UIViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);

    // The top screen (the navigation controller itself while the stack is empty).
    UIViewController* shownScreen() override;
    // A screen pushed over the root that hides the bottom bar hides it.
    bool hidesBottomBar() const override;

    UINavigationBar& navigationBar() { return m_bar; }
    bool isNavigationBarHidden() const { return m_bar.isHidden(); }
    void setNavigationBarHidden(bool hidden, bool animated);
    // The height of the bar area (status bar included).
    float barAreaHeight() const;

    void loadView() override;
    void viewWillLayoutSubviews() override;
    // Beside the top screen's column, the screen (UIPageLayout::besideColumn()).
    UIView* scrollStandIn(CGPoint point) override;

private:
    // Shows the top screen's view and item in place of `previous`'s.
    void showTop(UIViewController* previous);

    UINavigationBar m_bar;
};

} // namespace vorel

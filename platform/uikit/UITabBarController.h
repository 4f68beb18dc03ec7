// UITabBarController: screens side by side, one shown at a time above a tab
// bar of one button per screen (titled by the screen's title). A navigation
// screen whose top screen hides the bottom bar hides the tab bar.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <vector>

namespace vorel {

class UITabBarController : public UIViewController {
public:
    UITabBarController();
    ~UITabBarController() override;

    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers);
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return childViewControllers(); }
    size_t selectedIndex() const { return m_selected; }
    // Shows the screen at `index` (out of range: nothing changes).
    void setSelectedIndex(size_t index);
    UIViewController* selectedViewController() const;

    UIView& tabBar() { return m_tabBar; }
    const std::vector<std::unique_ptr<UIButton>>& tabButtons() const { return m_buttons; }

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void rebuildButtons();
    bool isTabBarHidden() const;

    UIView m_tabBar;
    std::vector<std::unique_ptr<UIButton>> m_buttons;
    size_t m_selected { 0 };
};

} // namespace vorel

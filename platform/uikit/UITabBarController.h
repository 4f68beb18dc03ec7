// UITabBarController: screens side by side, one shown at a time above a tab
// bar of one button per screen (the screen's tab bar item: its title, else
// the screen's title, and its pictures). The selected button's title is in
// the tint colour. The bar may lie on a background picture with a shadow
// line picture along its top edge. A navigation screen whose top screen
// hides the bottom bar hides the tab bar.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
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
    // The title colour of the selected button.
    UIColor tintColor() const { return m_tintColor; }
    void setTintColor(UIColor color);
    // Stretched over the whole bar; null: none.
    const UIImage* backgroundImage() const { return m_background.image(); }
    void setBackgroundImage(std::shared_ptr<const UIImage> image);
    // Stretched along the bar's top edge, at the picture's height; null: none.
    const UIImage* shadowImage() const { return m_shadow.image(); }
    void setShadowImage(std::shared_ptr<const UIImage> image);

    // The selected controller's screen on show (the top of a selected
    // navigation stack); itself while none is selected.
    UIViewController* shownScreen() override;

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void rebuildButtons();
    bool isTabBarHidden() const;

    UIView m_tabBar;
    UIImageView m_background;
    UIImageView m_shadow;
    UIColor m_tintColor { 0.29f, 0.53f, 0.99f, 1 };
    std::vector<std::unique_ptr<UIButton>> m_buttons;
    size_t m_selected { 0 };
};

} // namespace vorel

/*
 * Keeps the index of one selected child screen and shows that child's view beneath a tab bar with
 * one button per child. Button taps, loading and replacing the screens all go through
 * setSelectedIndex(), which swaps the views between appearance calls and forces a layout;
 * viewWillLayoutSubviews() then sizes the bar, its buttons and the shown screen. Before the view
 * is loaded only the index and the button states change, and loadView() applies the selection
 * later.
 */
#include "platform/uikit/UITabBarController.h"

#include "platform/uikit/UIBarMetrics.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/MainThread.h"

namespace vorel {

UITabBarController::UITabBarController()
{
    setTabBarControllerSelf(this);
    m_tabBar.setBackgroundColor({ 0.97f, 0.97f, 0.97f, 1 });
}

UITabBarController::~UITabBarController()
{
    // Members are destroyed in reverse order of declaration, so the buttons go before m_tabBar;
    // they are detached while both still exist.
    for (const auto& button : m_buttons)
        button->removeFromSuperview();
}

void UITabBarController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The shown view is found through m_selected and the old children, so it has to come off
    // before the list is emptied.
    if (UIViewController* shown = selectedViewController()) {
        if (UIView* view = shown->viewIfLoaded())
            view->removeFromSuperview();
    }
    while (!childViewControllers().empty())
        childViewControllers().back()->removeFromParentViewController();
    for (auto& controller : controllers)
        addChildViewController(std::move(controller));
    // rebuildButtons() marks the button at m_selected, so the index is reset first.
    m_selected = 0;
    rebuildButtons();
    if (isViewLoaded())
        setSelectedIndex(0);
}

UIViewController* UITabBarController::selectedViewController() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto& children = childViewControllers();
    return m_selected < children.size() ? children[m_selected].get() : nullptr;
}

void UITabBarController::setSelectedIndex(size_t index)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (index >= childViewControllers().size())
        return;
    UIViewController* previous = selectedViewController();
    // Choosing the screen already shown runs this too: its view is taken off and put back, with
    // both appearance transitions.
    if (previous && isViewLoaded() && previous->viewIfLoaded() && previous->viewIfLoaded()->superview()) {
        previous->beginAppearanceTransition(false);
        previous->viewIfLoaded()->removeFromSuperview();
        previous->endAppearanceTransition();
    }
    m_selected = index;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setSelected(i == index);
    if (!isViewLoaded())
        return;
    UIViewController* shown = selectedViewController();
    // Index 0 puts the screen beneath the tab bar, which is a subview of the same view.
    view()->insertSubviewAtIndex(shown->view(), 0);
    shown->beginAppearanceTransition(true);
    // Layout is forced here so that the screen has its frame before the appearance transition
    // ends.
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
    shown->endAppearanceTransition();
}

void UITabBarController::rebuildButtons()
{
    for (const auto& button : m_buttons)
        button->removeFromSuperview();
    m_buttons.clear();
    const auto& children = childViewControllers();
    for (size_t i = 0; i < children.size(); ++i) {
        auto button = std::make_unique<UIButton>();
        const UITabBarItem& item = children[i]->tabBarItem();
        button->setTitle(item.title.empty() ? children[i]->title() : item.title);
        button->setImageForState(item.image, UIControlStateNormal);
        button->setImageForState(item.selectedImage ? item.selectedImage : item.image, UIControlStateSelected);
        button->setTitleColorForState({ 0.6f, 0.6f, 0.6f, 1 }, UIControlStateNormal);
        button->setTitleColorForState(m_tintColor, UIControlStateSelected);
        button->setFontSize(11);
        button->setSelected(i == m_selected);
        // The closure holds the button's position, so it fits only the list the buttons were built
        // from. setSelectedIndex() itself rebuilds nothing, so it does not destroy the button
        // being tapped.
        button->setTouchUpInside([this, i](UIButton&) { setSelectedIndex(i); });
        m_tabBar.addSubview(button.get());
        m_buttons.push_back(std::move(button));
    }
}

void UITabBarController::setTintColor(UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_tintColor = color;
    for (const auto& button : m_buttons)
        button->setTitleColorForState(color, UIControlStateSelected);
}

void UITabBarController::setBackgroundImage(std::shared_ptr<const UIImage> image)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_background.setImage(std::move(image));
    if (m_background.image())
        m_tabBar.insertSubviewAtIndex(&m_background, 0);
    else
        m_background.removeFromSuperview();
    if (UIView* shown = viewIfLoaded())
        shown->setNeedsLayout();
}

void UITabBarController::setShadowImage(std::shared_ptr<const UIImage> image)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_shadow.setImage(std::move(image));
    if (m_shadow.image())
        m_tabBar.addSubview(&m_shadow);
    else
        m_shadow.removeFromSuperview();
    if (UIView* shown = viewIfLoaded())
        shown->setNeedsLayout();
}

UIViewController* UITabBarController::shownScreen()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIViewController* selected = selectedViewController();
    return selected ? selected->shownScreen() : this;
}

bool UITabBarController::isTabBarHidden() const
{
    UIViewController* selected = selectedViewController();
    return selected && selected->hidesBottomBar();
}

void UITabBarController::loadView()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The view is set first because setSelectedIndex() stops before showing a screen while no view
    // is loaded.
    setOwnedView(std::make_unique<UIView>(UIScreen::mainScreen().bounds()));
    view()->addSubview(&m_tabBar);
    rebuildButtons();
    setSelectedIndex(m_selected);
}

void UITabBarController::viewWillLayoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect box = view()->bounds();
    const bool hidden = isTabBarHidden();
    const float height = UIBarMetrics::current().tabBarHeight;
    m_tabBar.setHidden(hidden);
    m_tabBar.setFrame({ 0, box.height - height, box.width, height });
    // Four buttons on a bar 320 wide get 80 each, the third starting at 160. A bar 83 high with a
    // bottom gap of 34 leaves them 49 high.
    const float each = m_buttons.empty() ? 0 : box.width / float(m_buttons.size());
    const float buttonHeight = height - UIBarMetrics::current().bottomGap;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setFrame({ each * float(i), 0, each, buttonHeight });
    m_background.setFrame(m_tabBar.bounds());
    m_shadow.setFrame({ 0, 0, box.width, m_shadow.image() ? m_shadow.image()->size().height : 0 });
    if (UIViewController* shown = selectedViewController()) {
        // The screen takes the full height when the bar is hidden or shownScreen() extends to the
        // bottom edge; otherwise it stops at the bar's top, for example at 568 - 83 = 485.
        const bool under = hidden || (shownScreen()->edgesForExtendedLayout() & UIRectEdgeBottom);
        shown->view()->setFrame({ 0, 0, box.width, under ? box.height : box.height - height });
    }
}

} // namespace vorel

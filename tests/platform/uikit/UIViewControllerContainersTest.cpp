// Containers and the controllers under them: a controller finds the nearest
// navigation and tab bar controller above it, and a tab bar controller asks
// its selected screen, whatever its class, what it shows and whether it
// hides the bar.
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBarController.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorel {
namespace {

// A container of its own kind: shows one of its children at a time.
class PagerController : public UIViewController {
public:
    void showPage(std::shared_ptr<UIViewController> page)
    {
        addChildViewController(page);
        m_page = page.get();
    }
    UIViewController* shownScreen() override { return m_page ? m_page : this; }
    bool hidesBottomBar() const override { return m_page && m_page->hidesBottomBarWhenPushed(); }

private:
    UIViewController* m_page { nullptr };
};

TEST(UIViewControllerContainers, AControllerFindsTheNearestContainersAboveIt)
{
    auto page = std::make_shared<UIViewController>();
    auto pager = std::make_shared<PagerController>();
    pager->showPage(page);
    EXPECT_EQ(nullptr, page->navigationController());
    auto navigation = std::make_shared<UINavigationController>(pager);
    EXPECT_EQ(navigation.get(), page->navigationController()) << "two levels up";
    UITabBarController tabs;
    EXPECT_EQ(nullptr, page->tabBarController());

    tabs.setViewControllers({ navigation });
    EXPECT_EQ(navigation.get(), page->navigationController());
    EXPECT_EQ(&tabs, page->tabBarController()) << "three levels up";
    EXPECT_EQ(navigation.get(), navigation->navigationController()) << "a container is its own";
    EXPECT_EQ(&tabs, tabs.tabBarController());
    EXPECT_EQ(nullptr, tabs.navigationController());

    page->removeFromParentViewController();
    EXPECT_EQ(nullptr, page->navigationController());
    EXPECT_EQ(nullptr, page->tabBarController());
}

TEST(UIViewControllerContainers, ATabBarAsksTheSelectedScreenWhateverItsClass)
{
    UIScreen::mainScreen().setBounds({ 0, 0, 320, 480 });
    UIApplication::sharedApplication().setWindowSafeAreaInsets({});
    auto pager = std::make_shared<PagerController>();
    UITabBarController tabs;
    tabs.setViewControllers({ pager });
    tabs.view()->layoutIfNeeded();
    EXPECT_FALSE(tabs.tabBar().isHidden());
    EXPECT_EQ((CGRect { 0, 0, 320, 431 }), pager->view()->frame()) << "above the tab bar";

    // The page shown runs under the bottom bar: the container gets the whole height.
    auto under = std::make_shared<UIViewController>();
    under->setEdgesForExtendedLayout(UIRectEdgeBottom);
    pager->showPage(under);
    pager->view()->setNeedsLayout();
    tabs.view()->setNeedsLayout();
    tabs.view()->layoutIfNeeded();
    EXPECT_FALSE(tabs.tabBar().isHidden());
    EXPECT_EQ((CGRect { 0, 0, 320, 480 }), pager->view()->frame());

    // The page shown hides the bottom bar.
    auto whole = std::make_shared<UIViewController>();
    whole->setHidesBottomBarWhenPushed(true);
    pager->showPage(whole);
    tabs.view()->setNeedsLayout();
    tabs.view()->layoutIfNeeded();
    EXPECT_TRUE(tabs.tabBar().isHidden());
    EXPECT_EQ((CGRect { 0, 0, 320, 480 }), pager->view()->frame());
}

} // namespace
} // namespace vorel

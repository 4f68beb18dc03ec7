// The base screen and the navigation containers: the back button leaves a
// screen by popping it, or by dismissing the whole container when it is the
// only screen; a root screen gets no back button, pushed ones do; the title
// view with its tag goes when the screen leaves.
#include "plsdk/core/PLBaseVC.h"
#include "plsdk/core/PLNavigationController.h"

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

namespace vorel {
namespace {

class PLBaseVCTest : public test::PlatformSdkTest {
protected:
    void SetUp() override
    {
        startSdk();
        UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
        window.setRootViewController(host.get());
    }
    void TearDown() override { window.setRootViewController(nullptr); }

    UIWindow window { CGRect { 0, 0, 375, 667 } };
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
};

TEST_F(PLBaseVCTest, PopActionDismissesAOneScreenContainer)
{
    auto screen = std::make_shared<PLBaseVC>();
    auto navigation = std::make_shared<PLNavigationController>(screen);
    host->presentViewController(navigation, true);
    ASSERT_EQ(navigation.get(), host->presentedViewController());
    ASSERT_TRUE(screen->backButton());
    screen->backButton()->tap();
    EXPECT_EQ(nullptr, host->presentedViewController()) << "the whole container left";
    EXPECT_EQ(nullptr, navigation->viewIfLoaded()->superview());
}

TEST_F(PLBaseVCTest, PopActionPopsAPushedScreen)
{
    auto root = std::make_shared<PLBaseVC>();
    auto navigation = std::make_shared<PLNavigationController>(root);
    host->presentViewController(navigation, true);
    auto pushed = std::make_shared<PLBaseVC>();
    navigation->pushViewController(pushed, false);
    pushed->SetBarTitleViewWithTitleImage("礼包", nullptr);
    ASSERT_TRUE(navigation->navigationBar().viewWithTag(PLBaseVC::barTitleViewTag));
    pushed->popAction();
    EXPECT_EQ(root.get(), navigation->topViewController());
    EXPECT_EQ(navigation.get(), host->presentedViewController()) << "the container stays";
    EXPECT_EQ(nullptr, navigation->navigationBar().viewWithTag(PLBaseVC::barTitleViewTag));
}

TEST_F(PLBaseVCTest, OnlyPushedScreensGetTheContainersBackButton)
{
    auto root = std::make_shared<UIViewController>();
    PLNavigationController navigation(root);
    EXPECT_EQ(nullptr, navigation.backButtonOf(root.get()));
    EXPECT_EQ(nullptr, root->navigationItem().leftBarButtonItem());
    EXPECT_FALSE(root->hidesBottomBarWhenPushed());
    auto second = std::make_shared<UIViewController>();
    navigation.pushViewController(second, false);
    UIButton* back = navigation.backButtonOf(second.get());
    ASSERT_TRUE(back);
    EXPECT_EQ((CGSize { 25, 25 }), back->frame().size());
    EXPECT_TRUE(second->hidesBottomBarWhenPushed());
    back->tap();
    EXPECT_EQ(root.get(), navigation.topViewController());
}

TEST_F(PLBaseVCTest, BackButtonsShowTheImageOfTheSdkBundle)
{
    const auto sdkBundle = bundle() / "PLSDK.bundle";
    std::filesystem::create_directories(sdkBundle);
    const std::vector<uint8_t> red { 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255 };
    ASSERT_TRUE(stbi_write_png((sdkBundle / "PL_nav_back.png").c_str(), 2, 2, 4, red.data(), 8));
    auto root = std::make_shared<PLBaseVC>();
    auto navigation = std::make_shared<PLNavigationController>(root);
    host->presentViewController(navigation, true);
    auto pushed = std::make_shared<UIViewController>();
    navigation->pushViewController(pushed, false);
    for (UIButton* button : { root->backButton(), navigation->backButtonOf(pushed.get()) }) {
        ASSERT_TRUE(button);
        const auto image = button->imageForState(UIControlStateNormal);
        ASSERT_TRUE(image);
        EXPECT_EQ(2, image->width());
        EXPECT_EQ(255, image->pixels()[0]);
    }
}

TEST_F(PLBaseVCTest, TitleLabelAndTextFieldHabits)
{
    auto screen = std::make_shared<PLBaseVC>();
    auto navigation = std::make_shared<PLNavigationController>(screen);
    host->presentViewController(navigation, true);
    screen->setTitle("登录");
    ASSERT_TRUE(screen->titlelable());
    EXPECT_EQ("登录", screen->titlelable()->text());
    EXPECT_EQ((CGSize { 95, 30 }), screen->titlelable()->frame().size());
    EXPECT_EQ(screen->titlelable(), screen->navigationItem().titleView());
    UITextField field({ 0, 0, 100, 30 });
    screen->view()->addSubview(&field);
    field.becomeFirstResponder();
    EXPECT_TRUE(screen->textFieldShouldChangeCharactersInRangeReplacementString(field, "a"));
    EXPECT_FALSE(screen->textFieldShouldChangeCharactersInRangeReplacementString(field, "\n"));
    EXPECT_FALSE(field.isFirstResponder()) << "Return ends editing";
    field.becomeFirstResponder();
    screen->touchesBegan();
    EXPECT_FALSE(field.isFirstResponder()) << "a touch on the screen ends editing";
}

} // namespace
} // namespace vorel

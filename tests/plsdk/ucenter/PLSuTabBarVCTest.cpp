// The user centre's tab bar against the loopback platform API: its five tabs
// with their titles, pictures and tint; the task address with its time and
// sign (the MD5 recomputed here with the app key setting), another time a
// second later, and values that would otherwise add parameters; the
// customer-service address; close requests before logout ignored unless they
// close what the tab bar presents; the home page's logout running the
// presenter's callback once and closing the user centre; and each tab's back
// or close button closing the user centre through the real tab bar.
#include "plsdk/ucenter/PLSuTabBarVC.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/crypto/Md5.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLSuStrategyVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "plsdk/ucenter/PLSuWelfareVC.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

// Each test pushes a plain presenter screen on the base fixture's navigation controller and
// presents the user centre from it. Whether the centre is still up can then be read from
// presenter->presentedViewController(), while the test's own reference keeps the tab bar readable
// after it has closed.
class PLSuTabBarVCTest : public UcenterTest {
protected:
    void SetUp() override
    {
        UcenterTest::SetUp();
        presenter = std::make_shared<UIViewController>();
        navigation->pushViewController(presenter, false);
        // The task address carries this time, so pinning it makes "1700000000" the first expected
        // logintime and the sign repeatable.
        wallClock.set(1700000000);
    }
    void TearDown() override
    {
        presenter.reset();
        UcenterTest::TearDown();
    }
    // The logout block keeps the caller's pointer and adds one on every run, with no guard of its
    // own. The int must outlive each call of the block.
    std::shared_ptr<PLSuTabBarVC> present(int* logouts)
    {
        auto tabs = std::make_shared<PLSuTabBarVC>();
        tabs->setLogoutBlock([logouts] { ++*logouts; });
        presenter->presentViewController(tabs, true);
        layOut();
        return tabs;
    }
    // Each tab wraps its screen in a navigation controller, so the page is that container's first
    // screen. The result is null when the container or the page has another type. EXPECT is used
    // because ASSERT cannot return from a function with a result, and at() throws on an index out
    // of range.
    template <typename Screen> static Screen* root(PLSuTabBarVC& tabs, size_t index)
    {
        auto* container = dynamic_cast<PLNavigationController*>(tabs.viewControllers().at(index).get());
        EXPECT_NE(nullptr, container) << index;
        return container ? dynamic_cast<Screen*>(container->viewControllers().front().get()) : nullptr;
    }
    // Takes the name twice because the two uses differ: `user` is signed as it is, and
    // `userInAddress` must already be percent-encoded by the caller.
    std::string expectedTask(const std::string& user, const std::string& userInAddress, const std::string& time) const
    {
        // The hash depends on the order of these three parts, username, appkey, logintime. The key
        // goes into the hash only and is not among the parameters below.
        const std::string sign = md5Hex(
            "username=" + user + "&appkey=" + PLSdkContext::current().settings().appKey + "&logintime=" + time);
        return server.baseURL() + "Agreement/rw?username=" + userInAddress
            + "&device=ios&imel=" + PLSdkContext::current().advertisingIdentifierManager().advertisingIdentifier()
            + "&gameid=g42&logintime=" + time + "&sign=" + sign;
    }

    std::shared_ptr<UIViewController> presenter;
};

TEST_F(PLSuTabBarVCTest, FiveTabsWithTheirTitlesPicturesAndTint)
{
    int logouts = 0;
    auto tabs = present(&logouts);
    // Stops the test on another count, since the loop below indexes five controllers.
    ASSERT_EQ(5u, tabs->viewControllers().size());
    const std::vector<std::string> titles { "我的", "福利", "任务", "攻略", "客服" };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(titles[i]);
        const UITabBarItem& item = tabs->viewControllers()[i]->tabBarItem();
        EXPECT_EQ(titles[i], item.title);
        EXPECT_EQ(titles[i], tabs->tabButtons()[i]->title());
        ASSERT_TRUE(item.image && item.selectedImage);
        // Compares pixels rather than pointers, because two image objects could still hold the
        // same picture.
        EXPECT_NE(item.image->pixels(), item.selectedImage->pixels());
        // Here the pointers are compared: the button must show the very image its tab bar item
        // holds.
        EXPECT_EQ(item.image.get(), tabs->tabButtons()[i]->imageForState(UIControlStateNormal));
        EXPECT_EQ(item.selectedImage.get(), tabs->tabButtons()[i]->imageForState(UIControlStateSelected));
    }
    EXPECT_NE(nullptr, root<PLSuUserVC>(*tabs, 0));
    EXPECT_NE(nullptr, root<PLSuWelfareVC>(*tabs, 1));
    EXPECT_NE(nullptr, root<PLSuStrategyVC>(*tabs, 3));
    auto* task = root<PLSuWebVC>(*tabs, 2);
    auto* service = root<PLSuWebVC>(*tabs, 4);
    ASSERT_TRUE(task && service);
    EXPECT_EQ("任务", task->name());
    EXPECT_EQ("客服", service->name());
    EXPECT_FALSE(task->isShowSuperVc());
    EXPECT_FALSE(service->isShowSuperVc());
    EXPECT_EQ(
        server.baseURL() + "sdkservicesdk/sdk_kefu_index?username=player8&type=ios&cpsId=c3&appid=a7", service->url());

    const UIColor tint = UIColorExtension::colorWithHexString("#4988FD");
    EXPECT_EQ(tint, tabs->tintColor());
    EXPECT_EQ(tint, tabs->tabButtons()[0]->titleColorForState(UIControlStateSelected));
    ASSERT_NE(nullptr, tabs->backgroundImage());
    // The whole buffer is compared, so an image with more than these four bytes fails too.
    EXPECT_EQ((std::vector<uint8_t> { 255, 255, 255, 255 }), tabs->backgroundImage()->pixels());
    ASSERT_NE(nullptr, tabs->shadowImage());
    EXPECT_EQ((std::vector<uint8_t> { 250, 250, 250, 255 }), tabs->shadowImage()->pixels());
    EXPECT_FALSE(tabs->shouldAutorotate());
    EXPECT_EQ(UIInterfaceOrientation::Portrait, tabs->preferredInterfaceOrientationForPresentation());
    EXPECT_EQ(0u, tabs->selectedIndex());
}

TEST_F(PLSuTabBarVCTest, TheTaskAddressIsSignedWithTheTimeItWasBuilt)
{
    int logouts = 0;
    auto first = present(&logouts);
    const std::string firstTask = root<PLSuWebVC>(*first, 2)->url();
    EXPECT_EQ(expectedTask("player8", "player8", "1700000000"), firstTask);
    // Closed through the presenter, because the tab bar ignores a close request of its own before
    // logout. The presenter is then free to present the next one.
    presenter->dismissViewController(false);

    wallClock.set(1700000001);
    auto second = present(&logouts);
    const std::string secondTask = root<PLSuWebVC>(*second, 2)->url();
    EXPECT_EQ(expectedTask("player8", "player8", "1700000001"), secondTask);
    // The sign is the last parameter, so cutting at "&sign=" leaves the sign alone. Comparing
    // whole addresses would pass on the changed logintime even if the sign stayed the same.
    EXPECT_NE(firstTask.substr(firstTask.find("&sign=")), secondTask.substr(secondTask.find("&sign=")));
    EXPECT_EQ(std::string::npos, secondTask.find(PLSdkContext::current().settings().appKey)) << "the key stays home";
    presenter->dismissViewController(false);

    // Values are data in the query: the sign is over the name as it is.
    ShareVale::sharedInstance().setUserName("a&b=c d");
    ShareVale::sharedInstance().setChanelid("c&x");
    auto third = present(&logouts);
    // Left raw, "a&b=c d" would end the username at "a" and add a parameter "b". Encoded it is
    // "a%26b%3Dc%20d", while the hash still takes the raw name.
    EXPECT_EQ(expectedTask("a&b=c d", "a%26b%3Dc%20d", "1700000001"), root<PLSuWebVC>(*third, 2)->url());
    EXPECT_EQ(server.baseURL() + "sdkservicesdk/sdk_kefu_index?username=a%26b%3Dc%20d&type=ios&cpsId=c%26x&appid=a7",
        root<PLSuWebVC>(*third, 4)->url());
}

TEST_F(PLSuTabBarVCTest, OnlyLogoutClosesTheUserCentreAndTheCallbackRunsOnce)
{
    int logouts = 0;
    auto tabs = present(&logouts);
    // A stray close request: the user centre stays.
    tabs->dismissViewController(true);
    EXPECT_EQ(tabs.get(), presenter->presentedViewController());
    // One that closes what the user centre presents: only that goes.
    tabs->presentViewController(std::make_shared<UIViewController>(), false);
    tabs->dismissViewController(true);
    EXPECT_EQ(nullptr, tabs->presentedViewController());
    EXPECT_EQ(tabs.get(), presenter->presentedViewController());
    // The same request once more with nothing presented: having closed a child must not leave the
    // tab bar ready to close itself.
    tabs->dismissViewController(true);
    EXPECT_EQ(tabs.get(), presenter->presentedViewController());
    EXPECT_EQ(0, logouts);
    EXPECT_FALSE(tabs->isShouldDismiss());

    auto* home = root<PLSuUserVC>(*tabs, 0);
    ASSERT_NE(nullptr, home);
    ASSERT_TRUE(home->logoutBlock());
    // A copy, so the block can be run a second time whatever the page does with its own once the
    // centre has closed.
    const std::function<void()> logout = home->logoutBlock();
    logout();
    EXPECT_EQ(1, logouts);
    EXPECT_TRUE(tabs->isShouldDismiss());
    EXPECT_EQ(nullptr, presenter->presentedViewController()) << "the whole user centre closes";
    // The test's block would count every run, so a count still at 1 shows that the tab bar stops
    // the second run before reaching it.
    logout();
    EXPECT_EQ(1, logouts) << "once";
}

// Every round presents a new user centre, as the one before was closed by its button. Tabs 2 and 4
// are both web pages and share the last branch.
TEST_F(PLSuTabBarVCTest, EveryTabsBackButtonClosesTheUserCentre)
{
    for (size_t index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        int logouts = 0;
        auto tabs = present(&logouts);
        tabs->setSelectedIndex(index);
        layOut();
        UIButton* back = nullptr;
        if (index == 0)
            back
                = dynamic_cast<UIButton*>(root<PLSuUserVC>(*tabs, 0)->view()->findViewByIdentifier("PLSuUserVC.close"));
        else if (index == 1)
            back = &root<PLSuWelfareVC>(*tabs, 1)->backBtn();
        else if (index == 3)
            back = &root<PLSuStrategyVC>(*tabs, 3)->backBtn();
        else
            back = root<PLSuWebVC>(*tabs, index)->backBtn();
        ASSERT_NE(nullptr, back);
        back->tap();
        // Lets queued work finish first, so a close completed on the run loop is counted.
        runLoop.runUntilIdle();
        EXPECT_EQ(nullptr, presenter->presentedViewController()) << "the whole user centre closes";
        // Going back is not logging out, so the presenter's callback must not have run.
        EXPECT_EQ(0, logouts);
    }
}

TEST_F(PLSuTabBarVCTest, TheHelperButtonsOpenerPresentsItOverTheTopmostScreen)
{
    // This local hides the fixture's root() helper for the rest of the test, hence the direct cast
    // of the presented screen below.
    auto root = std::make_shared<UIViewController>();
    window->setRootViewController(root.get());
    auto sheet = std::make_shared<UIViewController>();
    // With the sheet up, the window's root is no longer the topmost screen, so presenting from the
    // root would be the wrong choice.
    root->presentViewController(sheet, false);
    int logouts = 0;
    PLSuTabBarVC::presentUserCentre([&] { ++logouts; });
    auto* tabs = dynamic_cast<PLSuTabBarVC*>(sheet->presentedViewController());
    ASSERT_NE(nullptr, tabs) << "over the screen already up";
    ASSERT_TRUE(tabs->logoutBlock());
    tabs->logoutBlock()();
    EXPECT_EQ(1, logouts);
    root->dismissViewController(false);
    // The window was given a plain pointer to a local screen, so it is cleared while that screen
    // is still alive.
    window->setRootViewController(nullptr);
}

} // namespace
} // namespace vorel::test

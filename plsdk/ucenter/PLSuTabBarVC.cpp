// Two departures from the first design, both held by PLSuTabBarVCTest: the
// values in the task and customer-service addresses are percent-encoded (a
// name with "&" would otherwise add parameters; the sign is still made over
// the values as they are), and the presenter's logout callback runs at most
// once, however often the home page reports a logout.
#include "plsdk/ucenter/PLSuTabBarVC.h"

#include "platform/uikit/UIImage.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/PlatformLinkSign.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQWindowManager.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLSuStrategyVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "plsdk/ucenter/PLSuWelfareVC.h"
#include "rt2/base/Log.h"
#include "rt2/base/Url.h"

namespace vorel {

namespace {

// A missing value becomes empty text, so its key stays in the address with nothing after the "=".
std::string encoded(const std::optional<std::string>& value)
{
    return percentEncodeFormField(value.value_or(""));
}

std::shared_ptr<PLSuWebVC> webPage(const std::string& name, std::string url)
{
    auto page = std::make_shared<PLSuWebVC>();
    page->setName(name);
    page->setUrl(std::move(url));
    return page;
}

} // namespace

// Without a screen to present over, the error is logged and `logout` is dropped without being run.
// The centre must be owned by a shared pointer, because addChildVcs() takes a weak one from it.
void PLSuTabBarVC::presentUserCentre(std::function<void()> logout)
{
    UIViewController* root = TSQWindowManager::topScreen();
    if (!root) {
        log(LogLevel::Error, "PLSuTabBarVC: no screen to show the user centre over");
        return;
    }
    auto tabs = std::make_shared<PLSuTabBarVC>();
    tabs->setLogoutBlock(std::move(logout));
    root->presentViewController(std::move(tabs), true);
}

std::string PLSuTabBarVC::taskAddress()
{
    PLSdkContext& context = PLSdkContext::current();
    ShareVale& share = ShareVale::sharedInstance();
    // Read once, so that the name in the address is the name that was signed.
    const std::string user = share.userName().value_or("");
    // One call yields both the time and the sign made over it; taking them from separate calls
    // could pair a sign with another second.
    const PlatformLinkSign link = platformLinkSignNow(user);
    return context.settings().baseURL + taskPath + "?username=" + encoded(user) + "&device=ios&imel="
        + encoded(context.advertisingIdentifierManager().advertisingIdentifier()) + "&gameid=" + encoded(share.gameID())
        + "&logintime=" + encoded(link.logintime) + "&sign=" + encoded(link.sign);
}

// Carries no time and no sign, unlike the task address.
std::string PLSuTabBarVC::serviceAddress()
{
    ShareVale& share = ShareVale::sharedInstance();
    return PLSdkContext::current().settings().baseURL + servicePath + "?username=" + encoded(share.userName())
        + "&type=ios&cpsId=" + encoded(share.chanelid()) + "&appid=" + encoded(share.appID());
}

void PLSuTabBarVC::viewDidLoad()
{
    UITabBarController::viewDidLoad();
    setBackgroundImage(UIImage::imageWithColor({ 1, 1, 1, 1 }));
    setShadowImage(UIImage::imageWithColor({ 250 / 255.f, 250 / 255.f, 250 / 255.f, 1 }));
    setTintColor(UIColorExtension::colorWithHexString(tintHex));
    view()->setBackgroundColor({ 1, 1, 1, 1 });
    addChildVcs();
}

// Tabs gather in `m_tabs` in the order of the calls, which is the order in the bar; they show once
// addChildVcs() hands the list over.
void PLSuTabBarVC::addChildViewControllerWithTitle(std::shared_ptr<UIViewController> screen, const std::string& title,
    const std::string& image, const std::string& selectedImage)
{
    auto navigation = std::make_shared<PLNavigationController>(std::move(screen));
    UITabBarItem& item = navigation->tabBarItem();
    item.title = title;
    item.image = PLSDKResources::sdkImageNamed(image);
    item.selectedImage = PLSDKResources::sdkImageNamed(selectedImage);
    m_tabs.push_back(std::move(navigation));
}

void PLSuTabBarVC::addChildVcs()
{
    if (m_built)
        return;
    // Set before the tabs are made, so that a second call adds no second set.
    m_built = true;
    auto home = std::make_shared<PLSuUserVC>();
    // The home page is owned by this controller through its tab; a strong pointer in its callback
    // would be a cycle and neither would be freed.
    std::weak_ptr<PLSuTabBarVC> weakSelf = weak_from_this();
    home->setLogoutBlock([weakSelf] {
        // The local strong pointer keeps the controller alive until logout() returns, even if the
        // presenter's callback lets go of it.
        if (auto self = weakSelf.lock())
            self->logout();
    });
    addChildViewControllerWithTitle(home, "我的", "pl_tabbar_one0.png", "pl_tabbar_one1.png");
    addChildViewControllerWithTitle(
        std::make_shared<PLSuWelfareVC>(), "福利", "pl_tabbar_two0.png", "pl_tabbar_two1.png");
    addChildViewControllerWithTitle(
        webPage("任务", taskAddress()), "任务", "pl_tabbar_three0.png", "pl_tabbar_three1.png");
    addChildViewControllerWithTitle(
        std::make_shared<PLSuStrategyVC>(), "攻略", "pl_tabbar_four0.png", "pl_tabbar_four1.png");
    addChildViewControllerWithTitle(
        webPage("客服", serviceAddress()), "客服", "pl_tabbar_five0.png", "pl_tabbar_five1.png");
    setViewControllers(std::move(m_tabs));
    // A moved-from vector has no promised contents, so it is emptied explicitly.
    m_tabs.clear();
}

void PLSuTabBarVC::logout()
{
    // Must come before the dismissal below, which is ignored while this is false and nothing is
    // presented.
    m_isShouldDismiss = true;
    // Once: the callback goes with its first run.
    if (std::function<void()> block = std::exchange(m_logoutBlock, nullptr))
        block();
    dismissViewController(true);
}

void PLSuTabBarVC::dismissViewController(bool animated, std::function<void()> completion)
{
    // With a picker or another screen presented the request passes and closes that one. With
    // nothing presented it passes only after logout(); an ignored request does not run
    // `completion`.
    if (!presentedViewController() && !m_isShouldDismiss) {
        log(LogLevel::Info, "PLSuTabBarVC: a close request before logout is ignored");
        return;
    }
    UITabBarController::dismissViewController(animated, std::move(completion));
}

} // namespace vorel

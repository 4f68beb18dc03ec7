// PLSuTabBarVC: the user centre, presented full screen over the game by the
// helper button: five tabs, each in its own navigation container: the
// player's home page, welfare, the signed task page, strategy and customer
// service. Logging out from the home page runs the presenter's logout
// callback once and closes the user centre; nothing else closes it while it
// presents nothing (a stray close request after a picker closed is ignored).
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITabBarController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class PLSuTabBarVC : public UITabBarController, public std::enable_shared_from_this<PLSuTabBarVC> {
public:
    static constexpr const char* tintHex = "#4988FD";
    static constexpr const char* taskPath = "Agreement/rw";
    static constexpr const char* servicePath = "sdkservicesdk/sdk_kefu_index";

    // Makes a user centre with `logout` as its logout callback and presents
    // it, animated, over the top window's topmost screen (the helper button's opener).
    static void presentUserCentre(std::function<void()> logout);

    const std::function<void()>& logoutBlock() const { return m_logoutBlock; }
    void setLogoutBlock(std::function<void()> block) { m_logoutBlock = std::move(block); }
    bool isShouldDismiss() const { return m_isShouldDismiss; }

    // The task page's address now: the account, the device, the game, the
    // time in whole seconds and the sign over the account, the app key and
    // that time; every value percent-encoded.
    static std::string taskAddress();
    // The customer-service page's address: the account, the channel and the app.
    static std::string serviceAddress();

    void viewDidLoad() override;
    // Wraps `screen` in a navigation container as the next tab, titled
    // `title`, with the bundle pictures `image` and `selectedImage`.
    void addChildViewControllerWithTitle(std::shared_ptr<UIViewController> screen, const std::string& title,
        const std::string& image, const std::string& selectedImage);
    bool shouldAutorotate() const { return false; }
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const
    {
        return UIInterfaceOrientation::Portrait;
    }
    // Closes what the user centre presents; the user centre itself only on logout.
    void dismissViewController(bool animated, std::function<void()> completion = nullptr) override;
    // The home page's logout: the presenter's callback, then the user centre closes.
    void logout();

private:
    void addChildVcs();

    std::function<void()> m_logoutBlock;
    bool m_isShouldDismiss { false };
    bool m_built { false };
    std::vector<std::shared_ptr<UIViewController>> m_tabs;
};

} // namespace vorel

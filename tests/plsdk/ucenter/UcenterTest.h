// The fixture of the user centre's list tests: the SDK started over the
// host's bundle (the SDK bundle's layout files and images) against the
// loopback platform API, a signed-in player, a 375 × 667 window holding a
// navigation controller the screens are pushed on, and the system's opener
// recording the addresses it is asked to open.
#pragma once

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/SystemOpener.h"
#include "plsdk/core/PLRefreshViewController.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/ShareVale.h"
#include "tests/plsdk/core/PlatformSdkTest.h"
#include "tests/plsdk/core/Toasts.h"

#include <memory>
#include <string>
#include <vector>

namespace vorel::test {

// How a "status" read as a boolean reads, whatever type the server gives it.
inline constexpr struct {
    const char* status; // JSON
    bool isTrue;
} statusReadings[] = {
    { "true", true },
    { "\"true\"", true },
    { "\"TRUE\"", true },
    { "\"yes\"", true },
    { "\"Y\"", true },
    { "\"1\"", true },
    { "\" 2\"", true },
    { "\"-1\"", true },
    { "\"007\"", true },
    { "1", true },
    { "0.5", true },
    { "false", false },
    { "\"false\"", false },
    { "\"no\"", false },
    { "\"0\"", false },
    { "\"000\"", false },
    { "\"\"", false },
    { "\"0.5\"", false },
    { "0", false },
    { "null", false },
    { "[1]", false },
};

// A list screen that counts its finished loads.
template <typename Base> class Counted : public Base {
public:
    void tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload) override
    {
        ++finishes;
        Base::tableViewDidFinishTriggerHeaderReload(isHeader, reload);
    }
    int finishes { 0 };
};

class UcenterTest : public PlatformSdkTest {
protected:
    struct OpenedPage {
        std::string name, url;
    };

    void SetUp() override
    {
        UIScreen::mainScreen().setBounds({ 0, 0, 375, 667 });
        window = std::make_unique<UIWindow>(CGRect { 0, 0, 375, 667 });
        window->makeKeyAndVisible();
        PlatformSettings settings;
        settings.baseURL = server.baseURL();
        PLSdkContext::start(runLoop, wallClock, ApplicationPaths(VOREL_HOST_BUNDLE, data()), settings);
        PLSDKResources::setApplicationBundle(VOREL_HOST_BUNDLE);
        ShareVale& share = ShareVale::sharedInstance();
        share.setUserName("player8");
        share.setGameID("g42");
        share.setAppID("a7");
        share.setChanelid("c3");
        share.setIosWapBoxUrl("http://127.0.0.1:9/box");
        SystemOpener::shared().clearOpenedURLs();
        navigation = std::make_shared<UINavigationController>();
        window->addSubview(navigation->view());
    }
    void TearDown() override
    {
        SystemOpener::shared().clearOpenedURLs();
        if (navigation && navigation->viewIfLoaded())
            navigation->view()->removeFromSuperview();
        navigation.reset();
        window.reset();
        PLSdkContext::stop();
        PLSDKResources::setApplicationBundle({});
        UIApplication::sharedApplication().reset();
        UIScreen::mainScreen().reset();
    }

    // Pushes `screen`, lays it out and runs until `requests` requests reached the server.
    template <typename Screen> std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen, size_t requests = 1)
    {
        navigation->pushViewController(screen, false);
        layOut();
        waitForRequests(requests);
        return screen;
    }
    void layOut()
    {
        navigation->view()->setNeedsLayout();
        for (int pass = 0; pass < 3; ++pass)
            window->layoutIfNeeded();
    }
    void waitForRequests(size_t count)
    {
        EXPECT_TRUE(runUntil([&] { return server.requests().size() >= count; })) << "requests: " << count;
    }
    // Runs until `screen`'s `loads`th load ended and its finishing step ran.
    template <typename Screen> void settle(Screen& screen, int loads)
    {
        EXPECT_TRUE(runUntil([&] { return screen.finishes >= loads; })) << "loads: " << loads;
        runLoop.runUntilIdle();
        layOut();
    }
    ApiRequest lastRequest() const { return server.requests().back(); }

    // A finger down and up on the middle of `row`, as a player taps it.
    static void tapRow(UITableView& table, int64_t row)
    {
        const CGRect rect = table.rectForRowAtIndexPath({ 0, row });
        const CGPoint offset = table.contentOffset();
        const CGPoint point { rect.x + rect.width / 2 - offset.x, rect.y + rect.height / 2 - offset.y };
        table.touchesBegan({ { 1, point, 0 } });
        table.touchesEnded({ { 1, point, 0 } });
    }
    template <typename Cell> static Cell* cellAt(PLRefreshViewController& screen, int64_t row)
    {
        return dynamic_cast<Cell*>(screen.tableView().cellForRowAtIndexPath({ 0, row }));
    }

    std::unique_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> navigation;
    // The web pages pushed on the navigation controller, oldest first; each
    // pops back to the list.
    std::vector<OpenedPage> pages() const
    {
        std::vector<OpenedPage> opened;
        for (const auto& controller : navigation->viewControllers())
            if (const auto* page = dynamic_cast<const PLSuWebVC*>(controller.get())) {
                EXPECT_TRUE(page->isShowSuperVc()) << page->url();
                opened.push_back({ page->name(), page->url() });
            }
        return opened;
    }
    // The addresses the system was asked to open.
    static const std::vector<std::string>& urls() { return SystemOpener::shared().openedURLs(); }
};

} // namespace vorel::test

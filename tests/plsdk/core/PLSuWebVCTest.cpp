// The in-SDK web page against loopback pages, with the SDK bundle the host
// ships (its storyboard and images), where there is no display (the web view
// fetches and shows addresses): the back button goes back inside the page
// before the screen leaves, by popping or by dismissing the container; a
// link holding "plinto://rw" opens the game box's web address and the page
// stays; the browser button opens the address the screen was given; the
// address is logged without its query; a dismissed container brings the
// helper button back unless the player switched it off.
#include "plsdk/core/PLSuWebVC.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/SystemOpener.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "tests/platform/webkit/WebViewTestDelegate.h"
#include "tests/plsdk/core/PlatformSdkTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHttpServer.h"

#include <cstdlib>
#include <optional>

namespace vorel::test {
namespace {

// Every test gets a loopback page server, a key window and a root controller from which containers
// are presented. Web views are waited on through RunLoop::main(), not through the base fixture's
// runLoop, which stands on a manual clock and serves the SDK.
class PLSuWebVCTest : public PlatformSdkTest {
protected:
    void SetUp() override
    {
        // The value is copied into a string, because the pointer getenv gave can't be relied on
        // once the variable is removed.
        if (const char* display = std::getenv("DISPLAY"))
            m_savedDisplay = display;
        // This comes before any web view is made, so that none of them finds a display.
        unsetenv("DISPLAY");
        PLSDKResources::setApplicationBundle(VOREL_HOST_BUNDLE);
        startSdk();
        // Each page's body is its own path in a paragraph, so the four answers differ.
        for (const char* path : { "/one", "/two", "/three", "/elsewhere" })
            pages.route(path, TestResponse::withBody(std::string("<p>") + path + "</p>"));
        // The opener is shared by the whole process. Addresses left from another test would break
        // the exact list comparisons below.
        SystemOpener::shared().clearOpenedURLs();
        window.setRootViewController(presenter.get());
        window.makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The container goes first, while the window, the presenter and the page server it depends
        // on are still alive.
        presenter->dismissViewController(false);
        SystemOpener::shared().clearOpenedURLs();
        PLSDKResources::setApplicationBundle({});
        if (m_savedDisplay)
            setenv("DISPLAY", m_savedDisplay->c_str(), 1);
    }

    // A web page for `path`, the root of a container presented over the window.
    std::shared_ptr<PLSuWebVC> present(const std::string& path, bool isShowSuperVc = false, bool isShowMore = false)
    {
        // With isShowSuperVc false the page leaves by dismissing its container, and isShowMore
        // adds the browser button. The call overwrites `navigation`, so a test that presents in a
        // loop must get rid of the previous container before it calls this again. A missing web
        // view fails the test here but still returns the page, which is why shows() checks for it.
        auto page = std::make_shared<PLSuWebVC>();
        page->setName("用户协议");
        page->setUrl(pages.url(path));
        page->setIsShowSuperVc(isShowSuperVc);
        page->setIsShowMore(isShowMore);
        navigation = std::make_shared<PLNavigationController>(page);
        presenter->presentViewController(navigation, false);
        EXPECT_TRUE(page->webView()) << "the storyboard's web view";
        return page;
    }

    // Waits until the web view shows `path`.
    bool shows(PLSuWebVC& page, const std::string& path)
    {
        // Idle alone proves nothing: right after a tap or a load the view may still be idle on the
        // old address. So the address must match too, and in full, which means a query would have
        // to be part of `path`. The result is false when 30 seconds pass first.
        return RunLoop::main().runUntil(
            [&] { return page.webView() && !page.webView()->isLoading() && page.webView()->URL() == pages.url(path); },
            30);
    }
    void navigate(PLSuWebVC& page, const std::string& path)
    {
        // The load goes straight to the web view, so it adds a step to the page history while the
        // address given to setUrl() stays as it was. A failed ASSERT in this void helper leaves
        // only the helper; the calling test goes on.
        page.webView()->loadRequest(platform::MutableURLRequest(pages.url(path)));
        ASSERT_TRUE(shows(page, path));
    }
    bool requested(const std::string& target)
    {
        // The whole target is compared, query included, so "/elsewhere" would not match a request
        // for "/elsewhere?id=7".
        for (const auto& request : pages.requests()) {
            if (request.target == target)
                return true;
        }
        return false;
    }

    TestHttpServer pages;
    UIWindow window { { 0, 0, 375, 667 } };
    std::shared_ptr<UIViewController> presenter = std::make_shared<UIViewController>();
    std::shared_ptr<PLNavigationController> navigation;

private:
    // Empty when DISPLAY was not set, and TearDown then leaves it unset.
    std::optional<std::string> m_savedDisplay;
};

TEST_F(PLSuWebVCTest, TheScreenLoadsItsAddressUnderItsTitleWithTheBarButtons)
{
    auto page = present("/one", false, true);
    ASSERT_TRUE(shows(*page, "/one"));
    EXPECT_EQ("用户协议", page->navigationItem().title());
    ASSERT_TRUE(page->navigationItem().leftBarButtonItem());
    EXPECT_EQ(page->backBtn(), page->navigationItem().leftBarButtonItem()->customView);
    ASSERT_TRUE(page->navigationItem().rightBarButtonItem());
    EXPECT_EQ(page->moreBtn(), page->navigationItem().rightBarButtonItem()->customView);
    EXPECT_EQ((CGSize { 25, 25 }), page->backBtn()->frame().size());
    EXPECT_EQ((CGSize { 25, 25 }), page->moreBtn()->frame().size());
    EXPECT_TRUE(page->backBtn()->imageForState(UIControlStateNormal));
    EXPECT_TRUE(page->moreBtn()->imageForState(UIControlStateNormal));
    // The web view fills the screen's view once it is laid out.
    page->view()->setFrame({ 0, 64, 375, 603 });
    page->view()->layoutIfNeeded();
    // The screen's view starts at y 64 and is 603 high, together the window's 667. The web view's
    // frame is relative to that view, so its origin is 0, 0 and not 0, 64.
    EXPECT_EQ((CGRect { 0, 0, 375, 603 }), page->webView()->frame());

    auto plain = std::make_shared<PLSuWebVC>();
    plain->setUrl(pages.url("/two"));
    // Asking for the view loads it without presenting the screen, so the missing right item is
    // that of a loaded screen and not of one that has yet to start.
    plain->view();
    EXPECT_FALSE(plain->navigationItem().rightBarButtonItem());
}

TEST_F(PLSuWebVCTest, AfterTwoNavigationsBackTakesTwoTapsBeforeTheScreenLeaves)
{
    for (bool isShowSuperVc : { false, true }) {
        SCOPED_TRACE(isShowSuperVc ? "pops" : "dismisses");
        std::shared_ptr<PLSuWebVC> page;
        if (isShowSuperVc) {
            // Pushed over a screen of its own container.
            navigation = std::make_shared<PLNavigationController>(std::make_shared<UIViewController>());
            presenter->presentViewController(navigation, false);
            page = std::make_shared<PLSuWebVC>();
            page->setUrl(pages.url("/one"));
            page->setIsShowSuperVc(true);
            // The container now holds two screens, so leaving can pop one and must leave one
            // behind.
            navigation->pushViewController(page, true);
        } else {
            page = present("/one");
        }
        ASSERT_TRUE(shows(*page, "/one"));
        // The history becomes /one, /two, /three. That gives two steps back, and the third tap
        // finds none left and has to make the screen leave.
        navigate(*page, "/two");
        navigate(*page, "/three");

        page->backBtn()->tap();
        ASSERT_TRUE(shows(*page, "/two"));
        page->backBtn()->tap();
        ASSERT_TRUE(shows(*page, "/one"));
        // Both taps were used up inside the page: the container is still presented and the page is
        // still its top screen.
        EXPECT_EQ(navigation.get(), presenter->presentedViewController());
        EXPECT_EQ(page.get(), navigation->topViewController());

        // The helper button is hidden first, so if it is visible afterwards, the third tap brought
        // it back.
        TSQHelperBtn::hide();
        page->backBtn()->tap();
        if (isShowSuperVc) {
            EXPECT_EQ(navigation.get(), presenter->presentedViewController());
            EXPECT_EQ(1u, navigation->viewControllers().size());
            EXPECT_NE(page.get(), navigation->topViewController());
            EXPECT_TRUE(TSQHelperBtn::shared().isHidden()) << "a pop leaves the helper button alone";
        } else {
            EXPECT_EQ(nullptr, presenter->presentedViewController());
            EXPECT_FALSE(TSQHelperBtn::shared().isHidden()) << "the helper button shows again";
        }
        // After a pop the container is still presented and has to go before the test ends. After a
        // dismissal nothing is left to dismiss here.
        presenter->dismissViewController(false);
    }
}

TEST_F(PLSuWebVCTest, TheHelperButtonStaysHiddenWhenSwitchedOff)
{
    // The same dismissal runs with the switch on and off. The second pass shows that the button
    // does come back otherwise, so the first pass can't succeed merely because nothing ever shows
    // it.
    for (bool switchedOff : { true, false }) {
        SCOPED_TRACE(switchedOff ? "switched off" : "on");
        ShareVale::sharedInstance().setIsHideSuspend(switchedOff);
        TSQHelperBtn::hide();
        auto page = present("/one");
        ASSERT_TRUE(shows(*page, "/one"));
        // The container's root screen leaves: the container is dismissed,
        // and with it the screen, while its goBack() runs.
        PLSuWebVC* leaving = page.get();
        // Once the local and the fixture's references are dropped, only the presented container
        // keeps the screen alive. The raw pointer may dangle after goBack() and isn't used again.
        page.reset();
        navigation.reset();
        leaving->goBack();
        EXPECT_EQ(nullptr, presenter->presentedViewController());
        EXPECT_EQ(switchedOff, TSQHelperBtn::shared().isHidden());
    }
    // The switch lives in a shared instance that outlasts this test, so it is put back for the
    // next one.
    ShareVale::sharedInstance().setIsHideSuspend(false);
}

TEST_F(PLSuWebVCTest, ABoxLinkOpensTheBoxWebAddressOnlyAndThePageStays)
{
    // `box` is the stored address, absent in the second case, and `opened` is the exact list the
    // opener must have received. An empty list means nothing was opened.
    struct {
        std::optional<std::string> box;
        std::vector<std::string> opened;
        const char* what;
    } cases[] = {
        { "https://box.example.test/download?from=sdk", { "https://box.example.test/download?from=sdk" },
            "the box address from the login reply" },
        { std::nullopt, {}, "no box address known" },
        { "plbox://install", {}, "a box address that is not a web address" },
        { "javascript:alert(1)", {}, "a script address" },
    };
    // Installed handlers for the other schemes: only the screen's own check keeps them shut.
    SystemOpener::shared().setRegisteredSchemes({ "plbox", "javascript" });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShareVale::sharedInstance().setIosWapBoxUrl(c.box);
        SystemOpener::shared().clearOpenedURLs();
        auto page = present("/one");
        ASSERT_TRUE(shows(*page, "/one"));
        // The mark inside a longer address.
        page->webView()->loadRequest(platform::MutableURLRequest(pages.url("/elsewhere?next=plinto://rw&id=7")));
        // A refused navigation ends on the page already shown, so there is no new address to wait
        // for. The loop runs until it has nothing left to do.
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(c.opened, SystemOpener::shared().openedURLs());
        EXPECT_FALSE(page->webView()->isLoading());
        EXPECT_EQ(pages.url("/one"), page->webView()->URL());
        // The server never saw the target, so the link was stopped before a request went out and
        // not cancelled halfway.
        EXPECT_FALSE(requested("/elsewhere?next=plinto://rw&id=7"));
        presenter->dismissViewController(false);
    }
    SystemOpener::shared().setRegisteredSchemes({});
}

TEST_F(PLSuWebVCTest, TheBrowserButtonOpensTheGivenAddressNotTheOneNavigatedTo)
{
    auto page = present("/one", false, true);
    ASSERT_TRUE(shows(*page, "/one"));
    // Moving on to /two makes the current address differ from the given one; otherwise the tap
    // could not tell which of them was opened.
    navigate(*page, "/two");
    page->moreBtn()->tap();
    EXPECT_EQ((std::vector<std::string> { pages.url("/one") }), SystemOpener::shared().openedURLs());

    // Only web addresses go to the browser.
    SystemOpener::shared().setRegisteredSchemes({ "file" });
    auto local = std::make_shared<PLSuWebVC>();
    local->setUrl("file:///etc/passwd");
    local->goToSafari();
    SystemOpener::shared().setRegisteredSchemes({});
    // The list still holds just the address from the earlier tap, so the local file added nothing.
    EXPECT_EQ((std::vector<std::string> { pages.url("/one") }), SystemOpener::shared().openedURLs());
}

TEST_F(PLSuWebVCTest, LoadsAreLoggedAndTheAddressWithoutItsQuery)
{
    const int32_t level = logLevel();
    // The level is set to Info so that the load messages reach the capture; the earlier level is
    // put back after the last load.
    setLogLevel(int32_t(LogLevel::Info));
    LogCapture capture;
    // The query values are markers that the end of the test searches for in the log.
    auto page = present("/one?name=alice&deviceId=D1&sign=5f3c");
    ASSERT_TRUE(
        RunLoop::main().runUntil([&] { return !page->webView()->isLoading() && !page->webView()->URL().empty(); }, 30));
    // This server exists only to obtain a port. Its address is taken while it runs, and once it is
    // stopped nobody listens there, so the load fails.
    TestHttpServer closed;
    const std::string refused = closed.url("/gone");
    closed.stop();
    page->webView()->loadRequest(platform::MutableURLRequest(refused + "?sign=77aa"));
    // The message for a failed load is itself the signal that the second load has ended.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return capture.text().find("加载失败") != std::string::npos; }, 30));
    setLogLevel(level);

    const std::string text = capture.text();
    // The line break straight after the path is what proves the cut: a logged query would put
    // "?name=alice" there and the search would find nothing.
    EXPECT_NE(std::string::npos, text.find("url str = " + pages.url("/one") + "\n")) << text;
    EXPECT_NE(std::string::npos, text.find("url str = " + refused + "\n")) << text;
    EXPECT_NE(std::string::npos, text.find("开始加载")) << text;
    // The whole captured text is searched, so a value must not slip out through the failure
    // message either.
    for (const char* secret : { "alice", "D1", "5f3c", "77aa" })
        EXPECT_EQ(std::string::npos, text.find(secret)) << secret;
}

} // namespace
} // namespace vorel::test

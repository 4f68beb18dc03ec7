// The web pay page against loopback pages, where there is no display (the
// web view fetches through URLSession): the official WeChat mode escapes the
// address and sends GET with the configured referer, the plain mode loads the
// address as given, no other scheme than http and https loads, and the back
// button and each return to the application report the player's leaving
// without the page closing itself.
#include "plsdk/pay/PLWebPayVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/PLSDKResources.h"
#include "tests/plsdk/pay/PayTestSession.h"
#include "tests/support/TestHttpServer.h"

namespace vorel::test {
namespace {

constexpr const char* referer = "https://pay.loopback.example/";

class PLWebPayVCTest : public PayTestSession {
protected:
    void SetUp() override
    {
        PlatformSettings settings;
        settings.webPayReferer = referer;
        startScreens(std::move(settings));
        window.setRootViewController(host.get());
        window.makeKeyAndVisible();
        navigation = std::make_shared<PLBaseNav>(std::make_shared<UIViewController>());
        host->presentViewController(navigation, false);
        pages.route("/pay", TestResponse::withBody("<p>pay</p>"));
    }
    void TearDown() override
    {
        host->dismissViewController(false);
        window.setRootViewController(nullptr);
        runLoop.runUntilIdle();
        stopScreens();
    }

    // Pushes a page for `url`; its callback counts the player's leaving.
    PLWebPayVC& push(const std::string& url, bool isGFWXH5)
    {
        auto page = std::make_shared<PLWebPayVC>();
        page->setUrl(url);
        page->setIsGFWXH5(isGFWXH5);
        page->setTitle("微信支付");
        page->setWebViewCallBack([this](PLWebPayVC& left) { leftPages.push_back(&left); });
        PLWebPayVC& pushed = *page;
        navigation->pushViewController(std::move(page), false);
        return pushed;
    }
    // The one request the page sent, once it has loaded.
    RecordedRequest loaded(PLWebPayVC& page)
    {
        EXPECT_TRUE(
            RunLoop::main().runUntil([&] { return !pages.requests().empty() && !page.webView()->isLoading(); }, 30));
        const std::vector<RecordedRequest> requests = pages.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? RecordedRequest {} : requests[0];
    }

    TestHttpServer pages;
    WithoutDisplay withoutDisplay;
    UIWindow window { CGRect { 0, 0, 375, 667 } };
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
    std::shared_ptr<PLBaseNav> navigation;
    std::vector<PLWebPayVC*> leftPages;
};

TEST_F(PLWebPayVCTest, TheOfficialWeChatPageIsEscapedAndSentWithTheReferer)
{
    PLWebPayVC& page = push(pages.url("/pay") + "?order=充值 1&back=https%3A%2F%2Fgame&mark=%zz", true);
    const RecordedRequest request = loaded(page);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/pay?order=%E5%85%85%E5%80%BC%201&back=https%3A%2F%2Fgame&mark=%25zz");
    EXPECT_EQ(request.header("Referer"), referer);
    EXPECT_EQ(
        page.webView()->URL(), pages.url("/pay") + "?order=%E5%85%85%E5%80%BC%201&back=https%3A%2F%2Fgame&mark=%25zz");
    // The web view fills the page.
    page.view()->layoutIfNeeded();
    EXPECT_EQ(page.webView()->superview(), page.view());
    EXPECT_EQ(page.webView()->frame(), page.view()->bounds());
}

TEST_F(PLWebPayVCTest, ThePlainPageLoadsTheAddressAsGiven)
{
    PLWebPayVC& page = push(pages.url("/pay") + "?sign=a%2Bb&n=1", false);
    const RecordedRequest request = loaded(page);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/pay?sign=a%2Bb&n=1");
    EXPECT_EQ(request.header("Referer"), std::nullopt);
}

TEST_F(PLWebPayVCTest, OnlyWebAddressesLoad)
{
    for (const char* url : { "weixin://wap/pay?prepayid=1", "javascript:alert(1)", "file:///etc/passwd", "" }) {
        SCOPED_TRACE(url);
        PLWebPayVC& page = push(url, true);
        // A load would have started when the page was shown.
        EXPECT_FALSE(page.webView()->isLoading());
        runLoop.runUntilIdle();
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(page.webView()->URL(), "");
        navigation->popViewController(false);
    }
    EXPECT_TRUE(pages.requests().empty());
}

TEST_F(PLWebPayVCTest, LeavingIsReportedEachTimeAndThePageStays)
{
    PLWebPayVC& page = push(pages.url("/pay"), false);
    loaded(page);
    NotificationCenter::defaultCenter().post(UIApplication::didBecomeActiveNotification);
    NotificationCenter::defaultCenter().post(UIApplication::didBecomeActiveNotification);
    ASSERT_TRUE(page.backButton());
    page.backButton()->tap();
    EXPECT_EQ(leftPages, (std::vector<PLWebPayVC*> { &page, &page, &page }));
    EXPECT_EQ(navigation->topViewController(), &page);
    // The owner pops it; a popped page hears nothing more.
    navigation->popViewController(false);
    runLoop.runUntilIdle();
    NotificationCenter::defaultCenter().post(UIApplication::didBecomeActiveNotification);
    EXPECT_EQ(leftPages.size(), 3u);
}

TEST(PLWebPayVCEscapes, EscapesWhatIsNoURLCharacterAndKeepsEscapes)
{
    const std::pair<const char*, const char*> cases[] = {
        { "https://h/a b", "https://h/a%20b" },
        { "https://h/支付", "https://h/%E6%94%AF%E4%BB%98" },
        { "https://h/?u=https%3A%2F%2Fx&v=1", "https://h/?u=https%3A%2F%2Fx&v=1" },
        { "https://h/100%", "https://h/100%25" },
        { "https://h/%4", "https://h/%254" },
        { "https://h/\"<>{}|\\^`", "https://h/%22%3C%3E%7B%7D%7C%5C%5E%60" },
        { "https://h/p?a=1#frag", "https://h/p?a=1#frag" },
    };
    for (const auto& [url, escaped] : cases)
        EXPECT_EQ(PLWebPayVC::addingPercentEscapes(url), escaped) << url;
}

} // namespace
} // namespace vorel::test

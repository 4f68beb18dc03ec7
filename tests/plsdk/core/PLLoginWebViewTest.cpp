// The in-card web page against loopback pages, from the layout file the host
// ships, where there is no display (the web view fetches and shows
// addresses): the title label shows the name, the address loads and the web
// view turns transparent once it has; the "more" button shows only when
// asked and opens the given address, never another scheme; the back button
// takes the card off its parent; every page loads, a game-box link too;
// starts and failures are logged.
#include "plsdk/core/PLLoginWebView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/webkit/SystemOpener.h"
#include "plsdk/core/PLSDKResources.h"
#include "tests/plsdk/core/PlatformSdkTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestHttpServer.h"

#include <cstdlib>
#include <optional>

namespace vorel::test {
namespace {

class PLLoginWebViewTest : public PlatformSdkTest {
protected:
    void SetUp() override
    {
        if (const char* display = std::getenv("DISPLAY"))
            m_savedDisplay = display;
        unsetenv("DISPLAY");
        PLSDKResources::setApplicationBundle(VOREL_HOST_BUNDLE);
        startSdk();
        for (const char* path : { "/detail", "/two", "/box" })
            pages.route(path, TestResponse::withBody(std::string("<p>") + path + "</p>"));
        SystemOpener::shared().clearOpenedURLs();
    }
    void TearDown() override
    {
        SystemOpener::shared().clearOpenedURLs();
        SystemOpener::shared().setRegisteredSchemes({});
        PLSDKResources::setApplicationBundle({});
        if (m_savedDisplay)
            setenv("DISPLAY", m_savedDisplay->c_str(), 1);
    }

    // The card from its layout, on `parent`.
    std::shared_ptr<PLLoginWebView> make()
    {
        std::string error;
        auto card = PLLoginWebView::viewFromXib(error);
        EXPECT_TRUE(card) << error;
        if (card)
            parent.addSubview(card.get());
        return card;
    }
    bool shows(PLLoginWebView& card, const std::string& path)
    {
        return RunLoop::main().runUntil(
            [&] { return !card.webView()->isLoading() && card.webView()->URL() == pages.url(path); }, 30);
    }
    static UIButton* button(PLLoginWebView& card, const char* identifier)
    {
        return dynamic_cast<UIButton*>(card.findViewByIdentifier(identifier));
    }

    TestHttpServer pages;
    UIView parent { { 0, 0, 300, 310 } };

private:
    std::optional<std::string> m_savedDisplay;
};

TEST_F(PLLoginWebViewTest, TheNameTitlesTheCardAndTheAddressLoadsIntoATransparentWebView)
{
    auto card = make();
    ASSERT_TRUE(card);
    EXPECT_EQ((CGSize { 300, 310 }), card->frame().size());
    ASSERT_EQ(card->titleL(), card->findViewByIdentifier("loginWebTitle"));
    ASSERT_EQ(card->webView(), card->findViewByIdentifier("loginWebPage"));
    EXPECT_NE(0.0f, card->webView()->backgroundColor().alpha) << "opaque until a page has loaded";

    card->setName("防沉迷系统详情");
    EXPECT_EQ("防沉迷系统详情", card->titleL()->text());
    EXPECT_EQ("防沉迷系统详情", card->name());
    card->setUrl(pages.url("/detail"));
    ASSERT_TRUE(shows(*card, "/detail"));
    EXPECT_EQ(pages.url("/detail"), card->url());
    EXPECT_EQ(0.0f, card->webView()->backgroundColor().alpha);
    EXPECT_FALSE(card->webView()->isOpaque());
}

TEST_F(PLLoginWebViewTest, TheMoreButtonShowsWhenAskedAndOpensOnlyTheGivenWebAddress)
{
    auto card = make();
    ASSERT_TRUE(card);
    UIButton* more = button(*card, "loginWebMore");
    ASSERT_EQ(card->moreBtn(), more);
    for (bool show : { false, true, false }) {
        card->setIsShowMore(show);
        EXPECT_EQ(!show, more->isHidden());
        EXPECT_EQ(show, card->isShowMore());
    }

    card->setIsShowMore(true);
    card->setUrl(pages.url("/detail?user=tester01"));
    ASSERT_TRUE(shows(*card, "/detail?user=tester01"));
    // A link inside the page moves the web view, not the address given.
    card->webView()->loadRequest(platform::MutableURLRequest(pages.url("/two")));
    ASSERT_TRUE(shows(*card, "/two"));
    more->tap();
    EXPECT_EQ((std::vector<std::string> { pages.url("/detail?user=tester01") }), SystemOpener::shared().openedURLs());

    // Schemes the system could open, still never handed over.
    SystemOpener::shared().setRegisteredSchemes({ "javascript", "plbox" });
    for (const char* address : { "javascript:alert(1)", "plbox://install", "not an address" }) {
        SCOPED_TRACE(address);
        SystemOpener::shared().clearOpenedURLs();
        card->setUrl(address);
        RunLoop::main().runUntil([&] { return !card->webView()->isLoading(); }, 30);
        more->tap();
        EXPECT_TRUE(SystemOpener::shared().openedURLs().empty());
    }
}

TEST_F(PLLoginWebViewTest, TheBackButtonTakesTheCardOffItsParent)
{
    auto card = make();
    ASSERT_TRUE(card);
    card->setUrl(pages.url("/detail"));
    ASSERT_TRUE(shows(*card, "/detail"));
    UIButton* back = button(*card, "loginWebBack");
    ASSERT_TRUE(back);
    back->tap();
    EXPECT_EQ(nullptr, card->superview());
    EXPECT_TRUE(parent.subviews().empty());
    // The card can be shown again.
    parent.addSubview(card.get());
    card->setUrl(pages.url("/two"));
    EXPECT_TRUE(shows(*card, "/two"));
}

TEST_F(PLLoginWebViewTest, EveryPageLoadsAndStartsAndFailuresAreLogged)
{
    const int32_t level = logLevel();
    setLogLevel(int32_t(LogLevel::Info));
    LogCapture capture;
    auto card = make();
    ASSERT_TRUE(card);
    // The game-box mark that the in-SDK web page turns away loads here.
    card->setUrl(pages.url("/box?next=plinto://rw"));
    ASSERT_TRUE(shows(*card, "/box?next=plinto://rw"));
    EXPECT_TRUE(SystemOpener::shared().openedURLs().empty());
    EXPECT_NE(std::string::npos, capture.text().find("开始加载"));
    EXPECT_EQ(std::string::npos, capture.text().find("加载失败"));

    TestHttpServer closed;
    const std::string refused = closed.url("/gone");
    closed.stop();
    card->setUrl(refused);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return capture.text().find("加载失败") != std::string::npos; }, 30));
    setLogLevel(level);
}

} // namespace
} // namespace vorel::test

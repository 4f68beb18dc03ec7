// Addresses from the server against every way out of the SDK: the game box's
// address of a real login reply from the loopback API, pressed through each
// box entry (the user centre's box button, the coupon centre's box link, a
// booking row, the real-name form's reward, a web page's box link), and
// addresses loaded in the SDK's web views (first address and a link inside
// a loaded page). Only http and https addresses with a host leave or load;
// the system's handlers for the other schemes are taken as installed, so
// that only the SDK's own check keeps them shut.
#include "plsdk/core/SdkAddresses.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITableView.h"
#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLLoginRzView.h"
#include "plsdk/core/PLLoginWebView.h"
#include "plsdk/ucenter/PLSuCouponVC.h"
#include "plsdk/ucenter/PLSuOrderVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

#include <cstdlib>
#include <functional>
#include <optional>

namespace vorel::test {
namespace {

// Addresses a hostile server may hand out, each refused.
const char* const refusedAddresses[] = {
    "file:///etc/passwd",
    "javascript:alert(document.cookie)",
    "data:text/html,<script>alert(1)</script>",
    "smb://10.0.0.1/share",
    "http:///etc/passwd",
    "FILE:///etc/passwd",
};

class SdkAddressesTest : public UcenterTest {
protected:
    void SetUp() override
    {
        // No display: the web views fetch pages and show their addresses.
        if (const char* display = std::getenv("DISPLAY"))
            m_savedDisplay = display;
        unsetenv("DISPLAY");
        UcenterTest::SetUp();
        SystemOpener::shared().setRegisteredSchemes({ "file", "javascript", "data", "smb" });
        server.page("one", "<p>one</p>");
    }
    void TearDown() override
    {
        if (m_loginWebView)
            m_loginWebView->removeFromSuperview();
        m_loginWebView.reset();
        SystemOpener::shared().setRegisteredSchemes({});
        UcenterTest::TearDown();
        if (m_savedDisplay)
            setenv("DISPLAY", m_savedDisplay->c_str(), 1);
    }

    // Signs in through the API with a reply whose box address is `box`.
    void signInWithBox(const std::string& box)
    {
        JsonDocument reply;
        reply.SetObject();
        auto& allocator = reply.GetAllocator();
        reply.AddMember("z", 1, allocator);
        reply.AddMember("b", "player8", allocator);
        reply.AddMember("sid", "s1", allocator);
        reply.AddMember("url", JsonValue(box.c_str(), allocator), allocator);
        server.replyJson("login/dologin", toJsonText(reply));
        bool done = false;
        PLAccountApi::LonginWithUsernamePassWorldSuccessFailed(
            "player8", "pw", [&](const LoginResult&) { done = true; },
            [&](const std::string& message, const std::string&) { ADD_FAILURE() << message; });
        ASSERT_TRUE(runUntil([&] { return done; }));
        ASSERT_EQ(ShareVale::sharedInstance().iosWapBoxUrl(), box);
    }

    // A web page pushed on the navigation controller, loading `url`.
    std::shared_ptr<PLSuWebVC> webPage(const std::string& url)
    {
        auto page = std::make_shared<PLSuWebVC>();
        page->setName("活动");
        page->setUrl(url);
        page->setIsShowSuperVc(true);
        navigation->pushViewController(page, false);
        EXPECT_TRUE(page->webView());
        return page;
    }
    bool showsPageOne(WKWebView& view)
    {
        // The web views answer on the main run loop, not the SDK's.
        return RunLoop::main().runUntil(
            [&] { return !view.isLoading() && view.URL() == server.baseURL() + "one"; }, 30);
    }

    std::shared_ptr<PLLoginWebView> m_loginWebView;

private:
    std::optional<std::string> m_savedDisplay;
};

TEST_F(SdkAddressesTest, EveryBoxEntryHandsOnlyWebAddressesToTheSystem)
{
    const struct {
        const char* name;
        std::function<void()> press;
    } entries[] = {
        { "user centre's box button",
            [] {
                auto centre = std::make_shared<PLSuUserVC>();
                UIButton box;
                box.setTag(PLSuUserVC::boxTag);
                centre->goToOtherVC(box);
            } },
        { "coupon centre's box link", [] { std::make_shared<PLSuCouponVC>()->goToBox(); } },
        { "booking row",
            [] {
                auto bookings = std::make_shared<PLSuOrderVC>();
                UITableView table;
                bookings->didSelectRowAtIndexPath(table, { 0, 0 });
            } },
        { "real-name form's reward",
            [] {
                std::string error;
                auto form = PLLoginRzView::viewFromXib(error);
                ASSERT_TRUE(form) << error;
                form->doReceive();
            } },
        { "web page's box link",
            [this] {
                auto page = webPage(server.baseURL() + "one");
                ASSERT_TRUE(showsPageOne(*page->webView()));
                page->webView()->loadRequest(platform::MutableURLRequest(server.baseURL() + "one?to=plinto://rw"));
                navigation->popViewController(false);
            } },
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        for (const char* address : refusedAddresses) {
            SCOPED_TRACE(address);
            signInWithBox(address);
            SystemOpener::shared().clearOpenedURLs();
            entry.press();
            EXPECT_TRUE(urls().empty()) << urls().front();
        }
        // A web address goes to the browser from every entry.
        signInWithBox("https://box.example.test/app?ag=c3");
        SystemOpener::shared().clearOpenedURLs();
        entry.press();
        EXPECT_EQ(urls(), std::vector<std::string> { "https://box.example.test/app?ag=c3" });
    }
}

// A refused address never starts loading: no request leaves and the view
// keeps what it showed (nothing, or the page the link was on).
TEST_F(SdkAddressesTest, WebViewsLoadOnlyWebAddressesFirstAndInsideAPage)
{
    const struct {
        const char* name;
        // The web view after it was given `address` as its first address.
        std::function<WKWebView*(const std::string& address)> open;
    } views[] = {
        { "user-centre web page", [this](const std::string& address) { return webPage(address)->webView(); } },
        { "real-name details page",
            [this](const std::string& address) -> WKWebView* {
                std::string error;
                m_loginWebView = PLLoginWebView::viewFromXib(error);
                if (!m_loginWebView)
                    return nullptr;
                window->addSubview(m_loginWebView.get());
                m_loginWebView->setUrl(address);
                return m_loginWebView->webView();
            } },
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        for (const char* address : refusedAddresses) {
            SCOPED_TRACE(address);
            WKWebView* first = view.open(address);
            ASSERT_TRUE(first);
            EXPECT_FALSE(first->isLoading()) << "a refused first address started loading";
            RunLoop::main().runUntilIdle();
            EXPECT_EQ(first->URL(), "");

            WKWebView* linked = view.open(server.baseURL() + "one");
            ASSERT_TRUE(linked && showsPageOne(*linked));
            linked->loadRequest(platform::MutableURLRequest(address));
            EXPECT_FALSE(linked->isLoading()) << "a refused link started loading";
            RunLoop::main().runUntilIdle();
            EXPECT_EQ(linked->URL(), server.baseURL() + "one");
            if (m_loginWebView)
                m_loginWebView->removeFromSuperview();
        }
    }
    EXPECT_TRUE(urls().empty());
}

TEST(SdkAddresses, OnlyHttpAndHttpsWithAHostAreWebAddresses)
{
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        { "https://box.example.test/app", true },
        { "HTTP://127.0.0.1:8080/", true },
        { "http://h", true },
        { "http:///etc/passwd", false },
        { "http:/etc/passwd", false },
        { "https://?q", false },
        { "https://#f", false },
        { "https:\\\\evil.example", false },
        { "https:// evil.example", false },
        { "http:", false },
        { "", false },
        { "//evil.example/", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "data:text/plain,x", false },
        { "smb://10.0.0.1/share", false },
        { "plintobox://quickLogin&g42", false },
        { " https://lead.example", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(c.web, isWebAddress(c.address));
    }
}

} // namespace
} // namespace vorel::test

// The web view on a display (Xvfb) through WebKitGTK: a loopback page with a
// coloured block is drawn in the view's rectangle of its window's pixels; a
// click (a touch through the application's hit-testing) on the page's link
// asks the delegate, with the link's address, and navigates to it; going
// back asks again and returns; the window's wheel scrolls the page and its
// keys reach the page clicked last (SDLWebInput); a failed load shows no
// error page; a stalled load fails at the request's time-out; a POST carries
// its method, header fields and body and its reply becomes the page.
// WebKitGTK comes from the WebKit module, loaded once a web view needs it.
// Every test of this program shares one display: GTK opens its display once
// per process and ends the process when that display goes.
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowBackingStore.h"
#include "platform/webkit/SDLWebInput.h"
#include "platform/webkit/WKWebView.h"
#include "tests/platform/webkit/WebViewTestDelegate.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

XvfbDisplay& sharedDisplay()
{
    static XvfbDisplay display;
    static const bool pointed = display.isRunning() && setenv("DISPLAY", display.name().c_str(), 1) == 0;
    (void)pointed;
    return display;
}

struct Rgb {
    int r, g, b;
};

// The window's pixel at (x, y) points, its store brought up to date first.
Rgb pixelAt(UIWindow& window, int x, int y)
{
    UIWindowBackingStore& store = UIWindowBackingStore::of(window);
    store.update(window, 1);
    if (!store.pixels() || x >= store.width() || y >= store.height())
        return { -1, -1, -1 };
    const uint8_t* p = store.pixels() + size_t(y) * size_t(store.stride()) + size_t(x) * 4;
    return { p[2], p[1], p[0] };
}

bool near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
}

constexpr const char* firstPage = R"(<!DOCTYPE html><html><body style="margin:0;background:#fff">
<div style="width:100px;height:100px;background:#00c000"></div>
<a href="/second" style="display:block;width:200px;height:60px;background:#0000c0">next</a>
<input id="field" style="display:block;width:200px;height:30px" onkeyup="document.title = this.value">
<div style="height:2000px"></div>
<script>window.addEventListener('scroll', function () { document.title = 'scrolled'; });</script>
</body></html>)";

constexpr const char* secondPage = R"(<!DOCTYPE html><html><body style="margin:0;background:#fff">
<div style="width:100px;height:100px;background:#c00000"></div></body></html>)";

class WKWebViewDisplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!sharedDisplay().isRunning())
            GTEST_SKIP() << "no X display: " << sharedDisplay().failure();
        server.route("/first", TestResponse::withBody(firstPage));
        server.route("/second", TestResponse::withBody(secondPage));
        window = std::make_unique<UIWindow>(CGRect { 0, 0, 320, 400 });
        window->setBackgroundColor({ 0.5f, 0.5f, 0.5f, 1 });
        webView = std::make_unique<WKWebView>(CGRect { 20, 30, 280, 300 });
        window->addSubview(webView.get());
        window->makeKeyAndVisible();
        webView->setNavigationDelegate(&delegate);
        ASSERT_TRUE(webView->rendersPages());
    }

    bool runUntil(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, 60); }

    // A click at (x, y) of the window, through the application's touch delivery.
    void click(float x, float y)
    {
        const std::vector<UITouch> touch { { 7, { x, y }, 0 } };
        EXPECT_TRUE(UIApplication::sharedApplication().sendTouches(UITouchPhase::Began, touch, nullptr).empty());
        UIApplication::sharedApplication().sendTouches(UITouchPhase::Ended, touch, nullptr);
    }

    TestHttpServer server;
    WebViewTestDelegate delegate;
    std::unique_ptr<UIWindow> window;
    std::unique_ptr<WKWebView> webView;
};

TEST_F(WKWebViewDisplayTest, APageIsDrawnInTheViewAndALinkClickAsksAndNavigates)
{
    platform::MutableURLRequest request(server.url("/first"));
    ASSERT_TRUE(request.setValueForHTTPHeaderField("yes", "X-From-Sdk"));
    webView->loadRequest(request);
    ASSERT_TRUE(runUntil([&] { return delegate.finished == 1; })) << testing::PrintToString(delegate.events);
    EXPECT_EQ(
        (std::vector<std::string> { "decide " + server.url("/first") + " other", "start", "finish" }), delegate.events);
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ("yes", server.requests()[0].header("X-From-Sdk").value_or(""));

    // The green block at the page's top left, inside the view's rectangle; the window's grey beside it.
    ASSERT_TRUE(runUntil([&] { return near(pixelAt(*window, 20 + 50, 30 + 50), { 0, 192, 0 }); }));
    EXPECT_TRUE(near(pixelAt(*window, 20 + 150, 30 + 50), { 255, 255, 255 }));
    EXPECT_TRUE(near(pixelAt(*window, 10, 10), { 128, 128, 128 }));

    delegate.events.clear();
    click(20 + 50, 30 + 130);
    ASSERT_TRUE(runUntil([&] { return delegate.finished == 2; })) << testing::PrintToString(delegate.events);
    EXPECT_EQ("decide " + server.url("/second") + " link", delegate.events.front());
    EXPECT_EQ(server.url("/second"), webView->URL());
    EXPECT_TRUE(runUntil([&] { return near(pixelAt(*window, 20 + 50, 30 + 50), { 192, 0, 0 }); }));
    ASSERT_TRUE(webView->canGoBack());

    delegate.events.clear();
    webView->goBack();
    ASSERT_TRUE(runUntil([&] { return delegate.finished == 3; })) << testing::PrintToString(delegate.events);
    EXPECT_EQ("decide " + server.url("/first") + " back", delegate.events.front());
    EXPECT_EQ(server.url("/first"), webView->URL());
}

TEST_F(WKWebViewDisplayTest, WebKitComesFromItsModule)
{
    const auto libraries = mappedLibraries();
    EXPECT_TRUE(isMapped(libraries, "vorel_platform_webkit_gtk.so"));
    EXPECT_TRUE(isMapped(libraries, "libwebkit2gtk-4.1.so"));
}

TEST_F(WKWebViewDisplayTest, ACancelledLinkLeavesThePage)
{
    webView->loadRequest(platform::MutableURLRequest(server.url("/first")));
    ASSERT_TRUE(runUntil([&] { return delegate.finished == 1; }));
    delegate.answer = WebViewTestDelegate::Answer::Cancel;
    click(20 + 50, 30 + 130);
    ASSERT_TRUE(runUntil([&] { return delegate.events.size() == 4; }));
    EXPECT_EQ("decide " + server.url("/second") + " link", delegate.events.back());
    RunLoop::main().runUntil([] { return false; }, 0.5);
    EXPECT_EQ(4u, delegate.events.size());
    EXPECT_EQ(server.url("/first"), webView->URL());
    for (const auto& request : server.requests())
        EXPECT_NE("/second", request.target);
}

TEST_F(WKWebViewDisplayTest, AFailedLoadShowsNoErrorPage)
{
    TestHttpServer closed;
    const std::string refused = closed.url("/gone");
    closed.stop();
    webView->loadRequest(platform::MutableURLRequest(refused));
    ASSERT_TRUE(runUntil([&] { return delegate.failed == 1; })) << testing::PrintToString(delegate.events);
    EXPECT_EQ(0, delegate.finished);
    // Blank: no error page, whose text WebKit would draw in the view.
    RunLoop::main().runUntil([] { return false; }, 1);
    EXPECT_EQ("", webView->title());
    int marked = 0;
    for (int y = 30; y < 330; y += 2) {
        for (int x = 20; x < 300; x += 2)
            marked += !near(pixelAt(*window, x, y), { 255, 255, 255 });
    }
    EXPECT_EQ(0, marked);
}

TEST_F(WKWebViewDisplayTest, TheWheelAndKeysReachThePage)
{
    webView->loadRequest(platform::MutableURLRequest(server.url("/first")));
    ASSERT_TRUE(runUntil([&] { return delegate.finished == 1; }));
    // The window's events as SDL gives them: a click into the text field,
    // then "oK" typed, then the wheel turned towards the user over the page.
    SDLWebInput input;
    SDL_Event event {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.x = 20 + 50;
    event.button.y = 30 + 175;
    EXPECT_FALSE(input.handle(event)) << "a click goes on to the views";
    click(20 + 50, 30 + 175);
    for (auto [key, modifiers] : { std::pair { SDLK_o, KMOD_NONE }, std::pair { SDLK_k, KMOD_LSHIFT } }) {
        for (Uint32 type : { SDL_KEYDOWN, SDL_KEYUP }) {
            event = {};
            event.type = type;
            event.key.keysym.sym = key;
            event.key.keysym.mod = Uint16(modifiers);
            EXPECT_TRUE(input.handle(event));
        }
    }
    ASSERT_TRUE(runUntil([&] { return webView->title() == "oK"; })) << webView->title();
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -5;
    event.wheel.mouseX = 20 + 100;
    event.wheel.mouseY = 30 + 100;
    EXPECT_TRUE(input.handle(event));
    event.wheel.mouseX = 5;
    EXPECT_FALSE(input.handle(event)) << "beside the web view";
    ASSERT_TRUE(runUntil([&] { return webView->title() == "scrolled"; })) << webView->title();
    // The page moved up: the green block left the view's top.
    EXPECT_TRUE(runUntil([&] { return !near(pixelAt(*window, 20 + 50, 30 + 50), { 0, 192, 0 }); }));
}

TEST_F(WKWebViewDisplayTest, ALoadThatStallsFailsAtTheRequestsTimeOut)
{
    for (size_t sent : { size_t(0), size_t(200) }) {
        SCOPED_TRACE(sent ? "stalls in the body" : "stalls before the body");
        TestResponse stalled = TestResponse::withBody("<html><body>" + std::string(5000, 'x') + "</body></html>");
        stalled.fault = TestResponse::Fault::StallAfter;
        stalled.faultOffset = sent;
        server.route("/stalled" + std::to_string(sent), stalled);
        const int failed = delegate.failed;
        platform::MutableURLRequest request(server.url("/stalled" + std::to_string(sent)));
        request.setTimeoutInterval(0.5);
        webView->loadRequest(request);
        ASSERT_TRUE(runUntil([&] { return delegate.failed == failed + 1; }))
            << testing::PrintToString(delegate.events) << " loading " << webView->isLoading();
        EXPECT_EQ("timed out", delegate.lastError);
        EXPECT_FALSE(webView->isLoading());
    }
    server.releaseStalls();
}

TEST_F(WKWebViewDisplayTest, APostedRequestCarriesItsMethodHeadersAndBody)
{
    server.route("/form", [](const RecordedRequest& request) {
        return TestResponse::withBody("<html><head><title>" + request.method + " " + request.body
            + "</title></head><body style=\"margin:0\"><div style=\"width:100px;height:100px;background:#c00000\">"
              "</div></body></html>");
    });
    platform::MutableURLRequest request(server.url("/form"));
    ASSERT_TRUE(request.setHTTPMethod("POST"));
    ASSERT_TRUE(request.setValueForHTTPHeaderField("yes", "X-From-Sdk"));
    request.setHTTPBody({ 'a', '=', '1' });
    webView->loadRequest(request);
    ASSERT_TRUE(runUntil([&] { return delegate.finished == 1; })) << testing::PrintToString(delegate.events);
    EXPECT_EQ(
        (std::vector<std::string> { "decide " + server.url("/form") + " other", "start", "finish" }), delegate.events);
    const auto requests = server.requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("a=1", requests[0].body);
    EXPECT_EQ("yes", requests[0].header("X-From-Sdk").value_or(""));
    EXPECT_TRUE(runUntil([&] { return webView->title() == "POST a=1"; })) << webView->title();
    EXPECT_EQ(server.url("/form"), webView->URL());
    EXPECT_TRUE(runUntil([&] { return near(pixelAt(*window, 20 + 50, 30 + 50), { 192, 0, 0 }); }));
}

} // namespace
} // namespace vorel::test

// The web view where there is no display: each navigation is asked of the
// delegate, fetched from a loopback server through URLSession with the
// request's header fields and time-out, reported as started and finished or
// failed, kept in the back history, and its address is what the view shows.
// Neither WebKitGTK nor GTK is ever mapped into the process.
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UILabel.h"
#include "platform/webkit/WKWebView.h"
#include "tests/platform/webkit/WebViewTestDelegate.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/TestHttpServer.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace vorel::test {
namespace {

// No display while it lives: the web views of this process fetch and show
// addresses. Made before the fixture's view, which picks its engine when made.
class NoDisplay {
public:
    NoDisplay()
    {
        // Copied before the variable is removed, since the pointer from getenv may not outlast the
        // change.
        if (const char* display = std::getenv("DISPLAY"))
            m_savedDisplay = display;
        unsetenv("DISPLAY");
    }
    ~NoDisplay()
    {
        // A variable that was set but empty is restored as empty; one that was not set stays
        // unset.
        if (m_savedDisplay)
            setenv("DISPLAY", m_savedDisplay->c_str(), 1);
    }
    // A copy would put DISPLAY back when it was destroyed, while the original still needs it gone.
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;

private:
    std::optional<std::string> m_savedDisplay;
};

class WKWebViewHeadlessTest : public testing::Test {
protected:
    WKWebViewHeadlessTest()
    {
        server.route("/a", TestResponse::withBody("<p>a</p>"));
        server.route("/b", TestResponse::withBody("<p>b</p>"));
        webView.setNavigationDelegate(&delegate);
    }

    bool runUntil(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, 30); }
    // Returns after a failure as well as a finish, so a test that needs the page itself must check
    // which one came. The assertion leaves only this helper, not the test that called it.
    void load(const std::string& path)
    {
        // The counters run on through a test, so the wait is for a rise above their present sum.
        const int before = delegate.finished + delegate.failed;
        webView.loadRequest(platform::MutableURLRequest(server.url(path)));
        ASSERT_TRUE(runUntil([&] { return delegate.finished + delegate.failed > before; }));
    }
    // The fallback text equals no server address, so a missing, hidden or differently typed label
    // fails the comparison.
    std::string shownAddress()
    {
        auto* label = dynamic_cast<UILabel*>(webView.findViewByIdentifier(WKWebView::addressLabelIdentifier));
        return label && !label->isHidden() ? label->text() : "<no label>";
    }

    NoDisplay noDisplay;
    TestHttpServer server;
    WebViewTestDelegate delegate;
    // Declared last: it is built once DISPLAY is gone, and destroyed before the delegate it points
    // to and the server it loads from.
    WKWebView webView { { 0, 0, 320, 480 } };
};

TEST_F(WKWebViewHeadlessTest, EachNavigationIsAskedThenFetchedWithTheRequestsFieldsAndShowsItsAddress)
{
    // Stops here if the view picked the engine that draws pages, as the checks below are about the
    // other one.
    ASSERT_FALSE(webView.rendersPages());
    platform::MutableURLRequest request(server.url("/a"));
    ASSERT_TRUE(request.setValueForHTTPHeaderField("yes", "X-From-Sdk"));
    request.setTimeoutInterval(20);
    webView.loadRequest(request);
    EXPECT_TRUE(runUntil([&] { return delegate.finished == 1; }));

    EXPECT_EQ(
        (std::vector<std::string> { "decide " + server.url("/a") + " other", "start", "finish" }), delegate.events);
    const auto requests = server.requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("yes", requests[0].header("X-From-Sdk").value_or(""));
    EXPECT_EQ(server.url("/a"), webView.URL());
    EXPECT_EQ(server.url("/a"), shownAddress());
    EXPECT_FALSE(webView.isLoading());
}

TEST_F(WKWebViewHeadlessTest, WebKitAndGtkAreNeverMapped)
{
    load("/a");
    // A failed load would also end the wait, and libraries missing after it would prove little.
    ASSERT_EQ("finish", delegate.events.back());
    // Taken after the load, so that a library brought in only on first use would show.
    const auto libraries = mappedLibraries();
    // Cairo, which the view draws with, is there: the check sees libraries.
    EXPECT_TRUE(isMapped(libraries, "libcairo.so"));
    for (const char* name :
        { "vorel_platform_webkit_gtk.so", "libwebkit2gtk-4.1.so", "libgtk-3.so", "libgdk-3.so", "libsoup-3.0.so" })
        EXPECT_FALSE(isMapped(libraries, name)) << name;
}

TEST_F(WKWebViewHeadlessTest, ACancelledOrUnansweredNavigationFetchesNothing)
{
    delegate.answer = WebViewTestDelegate::Answer::Cancel;
    webView.loadRequest(platform::MutableURLRequest(server.url("/a")));
    // The delegate now stores the decision handler in kept instead of answering, which leaves this
    // second navigation undecided.
    delegate.answer = WebViewTestDelegate::Answer::Keep;
    webView.loadRequest(platform::MutableURLRequest(server.url("/b")));
    ASSERT_EQ(1u, delegate.kept.size());
    // The handler goes without being called: the navigation is cancelled.
    delegate.kept.clear();
    // Gives a fetch started by mistake the chance to run before the server's list is checked.
    RunLoop::main().runUntilIdle();

    EXPECT_EQ(
        (std::vector<std::string> { "decide " + server.url("/a") + " other", "decide " + server.url("/b") + " other" }),
        delegate.events);
    EXPECT_TRUE(server.requests().empty());
    // Neither address was taken over: the view's address is still the empty one it had before the
    // first load.
    EXPECT_EQ("", webView.URL());
    EXPECT_FALSE(webView.isLoading());
}

TEST_F(WKWebViewHeadlessTest, GoingBackAsksAndReturnsToThePreviousPage)
{
    load("/a");
    EXPECT_FALSE(webView.canGoBack());
    load("/b");
    ASSERT_TRUE(webView.canGoBack());
    delegate.events.clear();
    webView.goBack();
    // The third finish: two from the loads and one from going back.
    ASSERT_TRUE(runUntil([&] { return delegate.finished == 3; }));

    EXPECT_EQ(
        (std::vector<std::string> { "decide " + server.url("/a") + " back", "start", "finish" }), delegate.events);
    EXPECT_EQ(server.url("/a"), webView.URL());
    EXPECT_EQ(server.url("/a"), shownAddress());
    // Going back moves within the history; had it added "/a" as a third entry, there would still
    // be a page to go back to.
    EXPECT_FALSE(webView.canGoBack());
    // A new page after going back replaces the forward history.
    load("/b");
    EXPECT_TRUE(webView.canGoBack());
    webView.goBack();
    ASSERT_TRUE(runUntil([&] { return delegate.finished == 5; }));
    // The history was cut to "/a" before "/b" was added. Had the old "/b" stayed, the list would
    // be "/a", "/b", "/b", and one step back would leave another page behind.
    EXPECT_FALSE(webView.canGoBack());
}

TEST_F(WKWebViewHeadlessTest, AFailedLoadIsReportedAndThePageStays)
{
    TestResponse endless = TestResponse::withBody(std::string(64 * 1024, 'x'));
    endless.fault = TestResponse::Fault::Endless;
    server.route("/endless", endless);
    TestResponse stalled = TestResponse::withBody("<p>late</p>");
    stalled.fault = TestResponse::Fault::StallAfter;
    server.route("/stalled", stalled);
    // Started only to obtain a loopback address, which is read before the stop and then has no
    // listener.
    TestHttpServer closed;
    const std::string refused = closed.url("/gone");
    closed.stop();

    struct Case {
        std::string url;
        double timeout;
        const char* what;
    } cases[] = {
        { refused, 0, "nobody listens" },
        { server.url("/endless"), 0, "a page past the size bound" },
        { server.url("/stalled"), 0.2, "no data within the request's time-out" },
    };
    // Gives the failures a page to leave in place; the address, label and history are compared
    // with it after each case.
    load("/a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Failures add up over the cases, so each one waits for exactly one more than before.
        const int failed = delegate.failed;
        platform::MutableURLRequest request(c.url);
        request.setTimeoutInterval(c.timeout);
        webView.loadRequest(request);
        ASSERT_TRUE(runUntil([&] { return delegate.failed == failed + 1; }));
        EXPECT_EQ("fail", delegate.events.back());
        EXPECT_FALSE(delegate.lastError.empty());
        EXPECT_EQ(server.url("/a"), webView.URL());
        EXPECT_EQ(server.url("/a"), shownAddress());
        // A failed address gets no history entry: "/a" is still the only page.
        EXPECT_FALSE(webView.canGoBack());
    }
    server.releaseStalls();
}

TEST_F(WKWebViewHeadlessTest, AReplyForAViewThatIsGoneDoesNothing)
{
    TestResponse stalled = TestResponse::withBody("<p>late</p>");
    stalled.fault = TestResponse::Fault::StallAfter;
    server.route("/stalled", stalled);
    // Outlives the view that points to it, so its events can be read once the view is gone.
    WebViewTestDelegate ownDelegate;
    {
        WKWebView shortLived({ 0, 0, 100, 100 });
        shortLived.setNavigationDelegate(&ownDelegate);
        shortLived.loadRequest(platform::MutableURLRequest(server.url("/stalled")));
        // Waits until the server has the request, so the view is destroyed with its load under way
        // rather than before it began.
        ASSERT_TRUE(runUntil([&] { return !server.requests().empty(); }));
    }
    // Released only after the view's end, so the reply comes too late for it.
    server.releaseStalls();
    // The condition never holds, so the loop runs for its full time and a late callback would
    // reach the delegate's list.
    RunLoop::main().runUntil([] { return false; }, 0.2);
    // The list ends at "start": destroying the view reports neither a finish nor a failure.
    EXPECT_EQ(
        (std::vector<std::string> { "decide " + server.url("/stalled") + " other", "start" }), ownDelegate.events);
}

} // namespace
} // namespace vorel::test

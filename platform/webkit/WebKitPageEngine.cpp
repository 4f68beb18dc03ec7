// The policy half of a WebKit web view: what to ask the client, when a load
// has timed out, and how requests WebKit cannot send reach the page. The
// WebKit half (GTK, the WebKit view, input events) is in the module.
#include "platform/webkit/WebKitPageEngine.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/urlsession/URLSessionConfiguration.h"
#include "platform/webkit/WebKitModule.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <utility>

namespace vorel {

WebKitPageEngine::WebKitPageEngine(WebPageClient& client, CGSize size)
    : m_client(client)
    , m_pump(WebKitModule::keepIterating())
    , m_view(WebKitModule::makeView(*this, size))
{
    VOREL_ASSERT_MAIN_THREAD();
}

WebKitPageEngine::~WebKitPageEngine()
{
    // WebKit may report while its view is torn down: nothing reaches a
    // half-destroyed engine.
    m_view = nullptr;
}

void WebKitPageEngine::decideNavigation(const Navigation& navigation, std::function<void(bool)> use)
{
    if (!navigation.newWindow && !m_approvedURL.empty() && navigation.url == m_approvedURL) {
        m_approvedURL.clear();
        use(true);
        return;
    }
    WKNavigationAction action;
    action.request.setURL(navigation.url);
    if (!navigation.method.empty())
        action.request.setHTTPMethod(navigation.method);
    action.navigationType = navigation.type;
    const WeakPtr<WebKitPageEngine> weak = m_weakFactory.weakPtr();
    const bool newWindow = navigation.newWindow;
    m_client.decidePolicy(action, [this, weak, use = std::move(use), newWindow, url = navigation.url](bool allow) {
        // A link for a new window loads in this view: the view has no windows.
        if (!newWindow && allow && weak.get()) {
            use(true);
            return;
        }
        use(false);
        if (!weak.get())
            return;
        if (!allow)
            m_timeoutInterval = 0;
        if (newWindow && allow) {
            m_approvedURL = url;
            m_view->loadURL(url, {});
        }
    });
}

void WebKitPageEngine::responseRefused(uint64_t contentLength)
{
    log(LogLevel::Warning, "WKWebView: refused a response it cannot show (%llu bytes)",
        static_cast<unsigned long long>(contentLength));
}

void WebKitPageEngine::loadStarted()
{
    m_loading = true;
    m_failed = false;
    m_timedOut = false;
    // The request goes out now (WebKit may first have had to start its page
    // process): the idle time-out counts from here.
    armTimeout();
    // A fetched reply's start was reported when its fetch began.
    if (!std::exchange(m_quietStart, false))
        m_client.didStart();
}

void WebKitPageEngine::loadFinished()
{
    m_loading = false;
    m_timeout = nullptr;
    m_timeoutInterval = 0;
    if (!m_failed)
        m_client.didFinish();
}

void WebKitPageEngine::loadFailed(const std::string& message)
{
    m_failed = true;
    m_client.didFail(m_timedOut ? "timed out" : message);
}

void WebKitPageEngine::dataReceived()
{
    // Each resource's data moving restarts the load's idle time-out.
    if (m_timeout)
        armTimeout();
}

void WebKitPageEngine::damaged()
{
    if (std::exchange(m_frameDue, true))
        return;
    const WeakPtr<WebKitPageEngine> weak = m_weakFactory.weakPtr();
    RunLoop::main().perform([weak, this] {
        if (!weak.get())
            return;
        m_frameDue = false;
        m_client.pageDidChange();
    });
}

void WebKitPageEngine::loadRequest(const platform::MutableURLRequest& request)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (request.HTTPMethod() != "GET" || request.hasBody()) {
        fetchThenShow(request);
        return;
    }
    m_timeoutInterval = std::max(0.0, request.timeoutInterval());
    m_timeout = nullptr;
    m_view->loadURL(request.url(), request.allHTTPHeaderFields());
}

void WebKitPageEngine::fetchThenShow(const platform::MutableURLRequest& request)
{
    // WebKitGTK loads pages only by GET: a request with another method or a
    // body is asked of the client, fetched through URLSession as it is
    // (method, header fields, body, time-out), and its reply shown as the
    // page at its address, with no second question and no second start.
    const uint64_t navigation = ++m_fetchNavigation;
    const WeakPtr<WebKitPageEngine> weak = m_weakFactory.weakPtr();
    m_client.decidePolicy({ request, WKNavigationType::Other }, [this, weak, navigation, request](bool allow) {
        if (!weak.get() || navigation != m_fetchNavigation || !allow)
            return;
        if (!m_session) {
            m_session = std::make_unique<platform::CompletionSession>(
                platform::URLSessionConfiguration::defaultSessionConfiguration(), DispatchQueue::main(),
                size_t(WebKitView::maxPageBytes));
        }
        m_loading = true;
        m_failed = false;
        m_client.didStart();
        m_fetch = m_session->dataTaskWithRequestCompletionHandler(
            request, [this, weak, navigation](platform::DataTaskResult result) {
                if (!weak.get() || navigation != m_fetchNavigation)
                    return;
                m_fetch = nullptr;
                if (result.error || !result.response) {
                    m_loading = false;
                    m_client.didFail(result.error ? result.error->description : "no response");
                    return;
                }
                showFetched(*result.response, result.body);
            });
        m_fetch->resume();
    });
}

void WebKitPageEngine::showFetched(const platform::HTTPURLResponse& response, const std::string& body)
{
    const std::string contentType = response.valueForHTTPHeaderField("Content-Type").value_or("text/html");
    std::string charset = "UTF-8";
    if (const size_t at = contentType.find("charset="); at != std::string::npos) {
        charset = contentType.substr(at + 8);
        charset = charset.substr(0, charset.find(';'));
    }
    std::string type = contentType.substr(0, contentType.find(';'));
    type.erase(type.find_last_not_of(' ') + 1);
    m_approvedURL = response.url();
    m_quietStart = true;
    m_view->loadBytes(body, type, charset, response.url());
}

void WebKitPageEngine::armTimeout()
{
    m_timeout = nullptr;
    if (m_timeoutInterval <= 0)
        return;
    // WebKit has no time-out of its own: a load whose progress stands still
    // for the request's interval is stopped and fails as timed out.
    m_timeout = RunLoop::main().scheduleTimer(m_timeoutInterval, 0, [this] {
        m_timedOut = true;
        m_view->stopLoading();
    });
}

bool WebKitPageEngine::canGoBack() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_view->canGoBack();
}

void WebKitPageEngine::goBack()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_view->goBack();
}

void WebKitPageEngine::stopLoading()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_timeout = nullptr;
    m_timeoutInterval = 0;
    ++m_fetchNavigation;
    if (m_fetch)
        m_fetch->cancel();
    m_fetch = nullptr;
    m_view->stopLoading();
}

std::string WebKitPageEngine::URL() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_view->URL();
}

std::string WebKitPageEngine::title() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_view->title();
}

void WebKitPageEngine::setSize(CGSize size)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_view->setSize(size);
}

void WebKitPageEngine::draw(cairo_t* cr, CGSize size) const
{
    VOREL_ASSERT_MAIN_THREAD();
    m_view->draw(cr, size);
}

void WebKitPageEngine::pointer(PointerEvent event, CGPoint point)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_view->pointer(event, point);
}

void WebKitPageEngine::scroll(CGPoint point, float dx, float dy)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_view->scroll(point, dx, dy);
}

void WebKitPageEngine::key(uint32_t keyval, bool pressed)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_view->key(keyval, pressed);
}

} // namespace vorel

// WebKitPageEngine: a web view's pages in WebKitGTK, through a WebKitView of
// the WebKit module. WebKit's navigation questions go to the client (a link
// that asked for a new window loads in this view); a load whose progress
// stands still for the request's time-out is stopped and fails as timed out.
// WebKit loads only by GET: other requests are fetched here and shown as the
// page. Repaints are gathered into one pageDidChange per run of the loop.
// REQUIRES: main thread only, WebKitModule::hasDisplay().
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/urlsession/CompletionSession.h"
#include "platform/webkit/WebKitView.h"
#include "platform/webkit/WebPageEngine.h"
#include "rt2/base/WeakPtr.h"

#include <memory>
#include <string>

namespace vorel {

class WebKitPageEngine final : public WebPageEngine, private WebKitViewObserver {
public:
    // `client` is borrowed and outlives the engine.
    WebKitPageEngine(WebPageClient& client, CGSize size);
    ~WebKitPageEngine() override;

    void loadRequest(const platform::MutableURLRequest& request) override;
    bool canGoBack() const override;
    void goBack() override;
    void stopLoading() override;
    bool isLoading() const override { return m_loading; }
    std::string URL() const override;
    std::string title() const override;
    void setSize(CGSize size) override;
    void draw(cairo_t* cr, CGSize size) const override;
    bool rendersPages() const override { return true; }
    void pointer(PointerEvent event, CGPoint point) override;
    void scroll(CGPoint point, float dx, float dy) override;
    void key(uint32_t keyval, bool pressed) override;

private:
    // WebKitViewObserver
    void decideNavigation(const Navigation& navigation, std::function<void(bool use)> use) override;
    void responseRefused(uint64_t contentLength) override;
    void loadStarted() override;
    void loadFinished() override;
    void loadFailed(const std::string& message) override;
    void dataReceived() override;
    void damaged() override;

    void armTimeout();
    void fetchThenShow(const platform::MutableURLRequest& request);
    void showFetched(const platform::HTTPURLResponse& response, const std::string& body);

    WebPageClient& m_client;
    std::shared_ptr<void> m_pump;
    std::unique_ptr<WebKitView> m_view;
    bool m_loading { false };
    bool m_failed { false };
    bool m_timedOut { false };
    bool m_frameDue { false };
    bool m_quietStart { false };
    // A navigation the client allowed already (a link that asked for a new
    // window, loaded here instead): not asked again.
    std::string m_approvedURL;
    // The idle time-out of the load the program asked for (0: none).
    double m_timeoutInterval { 0 };
    std::unique_ptr<RunLoop::Timer> m_timeout;
    // Requests WebKit cannot load itself (see fetchThenShow).
    std::unique_ptr<platform::CompletionSession> m_session;
    std::shared_ptr<platform::URLSessionDataTask> m_fetch;
    uint64_t m_fetchNavigation { 0 };
    WeakPtrFactory<WebKitPageEngine> m_weakFactory { *this };
};

} // namespace vorel

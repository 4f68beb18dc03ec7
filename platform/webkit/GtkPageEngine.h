// GtkPageEngine: a web view's pages in WebKitGTK. The WebKit view lives in an
// offscreen GTK window of the web view's size; each time WebKit repaints,
// its pixels are copied into a Cairo surface that the web view draws.
// Navigation policy, start, finish and failure come from WebKit's signals;
// WebKit's error pages are suppressed (a failed load stays blank). Responses
// WebKit cannot show (downloads) and pages over the size bound are refused.
// Pointer, wheel and key input reach the page as GDK events. WebKit loads
// only by GET: other requests are fetched here and shown as the page.
// REQUIRES: main thread only, GtkMainContext::hasDisplay().
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/urlsession/CompletionSession.h"
#include "platform/webkit/WebPageEngine.h"

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace vorel {

class GtkPageEngine final : public WebPageEngine {
public:
    static constexpr int64_t maxPageBytes = 32 << 20;

    // `client` is borrowed and outlives the engine.
    GtkPageEngine(WebPageClient& client, CGSize size);
    ~GtkPageEngine() override;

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

    // WebKit's signals.
    struct Signals;

private:
    void capture();
    void armTimeout();
    void fetchThenShow(const platform::MutableURLRequest& request);
    void showFetched(const platform::HTTPURLResponse& response, const std::string& body);
    void focus();
    void sendEvent(void* event);

    WebPageClient& m_client;
    std::shared_ptr<void> m_pump;
    GtkWidget* m_window { nullptr };
    WebKitWebView* m_webView { nullptr };
    cairo_surface_t* m_frame { nullptr };
    bool m_loading { false };
    bool m_failed { false };
    bool m_timedOut { false };
    bool m_frameDue { false };
    bool m_quietStart { false };
    // A navigation the delegate allowed already (a link that asked for a new
    // window, loaded here instead): not asked again.
    std::string m_approvedURL;
    // The idle time-out of the load the program asked for (0: none).
    double m_timeoutInterval { 0 };
    std::unique_ptr<RunLoop::Timer> m_timeout;
    // Requests WebKit cannot load itself (see fetchThenShow).
    std::unique_ptr<platform::CompletionSession> m_session;
    std::shared_ptr<platform::URLSessionDataTask> m_fetch;
    uint64_t m_fetchNavigation { 0 };
    std::shared_ptr<char> m_alive { std::make_shared<char>(0) };
};

} // namespace vorel

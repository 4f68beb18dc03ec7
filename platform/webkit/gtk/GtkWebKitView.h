// GtkWebKitView: a web view's page in WebKitGTK. The WebKit view lives in an
// offscreen GTK window of the web view's size; drawing paints the window's
// surface, which GTK keeps up to date. Navigation questions, start, finish,
// failure, data and repaints go to the observer; WebKit's error pages are
// suppressed (a failed load stays blank). Responses WebKit cannot show
// (downloads) and pages over the size bound are refused here. Pointer, wheel
// and key input reach the page as GDK events.
// REQUIRES: main thread only, GtkMainContext::start().
#pragma once

#include "platform/webkit/WebKitView.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace vorel {

class GtkWebKitView final : public WebKitView {
public:
    // `observer` is borrowed and outlives the view.
    GtkWebKitView(WebKitViewObserver& observer, CGSize size);
    ~GtkWebKitView() override;
    GtkWebKitView(const GtkWebKitView&) = delete;
    GtkWebKitView& operator=(const GtkWebKitView&) = delete;

    void loadURL(const std::string& url, const platform::HTTPHeaderFields& headers) override;
    void loadBytes(const std::string& body, const std::string& mimeType, const std::string& charset,
        const std::string& url) override;
    void stopLoading() override;
    bool canGoBack() const override;
    void goBack() override;
    std::string URL() const override;
    std::string title() const override;
    void setSize(CGSize size) override;
    void draw(cairo_t* cr, CGSize size) const override;
    void pointer(WebPageEngine::PointerEvent event, CGPoint point) override;
    void scroll(CGPoint point, float dx, float dy) override;
    void key(uint32_t keyval, bool pressed) override;

    // WebKit's signals.
    struct Signals;

private:
    void focus();
    void sendEvent(void* event);

    WebKitViewObserver& m_observer;
    GtkWidget* m_window { nullptr };
    WebKitWebView* m_webView { nullptr };
};

} // namespace vorel

// What the WebKit module (a plug-in loaded the first time a web view needs
// it, so that a game that never opens one never maps WebKitGTK) offers the
// program, and what it reports back. The module holds only the GTK and WebKit
// calls; it links none of our libraries, so everything that needs our run
// loop, URL loading or log stays on the program's side (WebKitPageEngine)
// and crosses as virtual calls. Both sides are built together by the same
// compiler and standard library.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "platform/urlsession/MutableURLRequest.h"
#include "platform/webkit/WKNavigationDelegate.h"
#include "platform/webkit/WebPageEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vorel {

// What WebKit tells of its view, in the order it happens.
class WebKitViewObserver {
public:
    virtual ~WebKitViewObserver() = default;

    struct Navigation {
        std::string url;
        std::string method;
        WKNavigationType type { WKNavigationType::Other };
        // A link that asked for a new window.
        bool newWindow { false };
    };
    // Asks whether `navigation` may go on; `use` runs at most once, now or
    // later (a `use` destroyed uncalled leaves the decision to WebKit).
    virtual void decideNavigation(const Navigation& navigation, std::function<void(bool use)> use) = 0;
    // A response WebKit cannot show (a download) or longer than the bound was refused.
    virtual void responseRefused(uint64_t contentLength) = 0;
    virtual void loadStarted() = 0;
    virtual void loadFinished() = 0;
    // After a failure WebKit's own error page is suppressed.
    virtual void loadFailed(const std::string& message) = 0;
    // Data of some resource of the page arrived.
    virtual void dataReceived() = 0;
    // WebKit repainted part of the view.
    virtual void damaged() = 0;
};

// One WebKit view in an offscreen window of the web view's size.
class WebKitView {
public:
    // Responses longer than this are refused.
    static constexpr uint64_t maxPageBytes = 32 << 20;

    virtual ~WebKitView() = default;

    // A GET of `url` with `headers` (WebKit loads only by GET).
    virtual void loadURL(const std::string& url, const platform::HTTPHeaderFields& headers) = 0;
    // Shows `body` as the page at `url`.
    virtual void loadBytes(
        const std::string& body, const std::string& mimeType, const std::string& charset, const std::string& url)
        = 0;
    virtual void stopLoading() = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    virtual std::string URL() const = 0;
    virtual std::string title() const = 0;
    virtual void setSize(CGSize size) = 0;
    virtual void draw(cairo_t* cr, CGSize size) const = 0;
    virtual void pointer(WebPageEngine::PointerEvent event, CGPoint point) = 0;
    virtual void scroll(CGPoint point, float dx, float dy) = 0;
    virtual void key(uint32_t keyval, bool pressed) = 0;
};

// The module's one exported symbol (webKitModuleSymbol) is a table of this type.
struct WebKitModuleTable {
    // Changed whenever this file changes what crosses: a module left over from
    // another build is refused rather than called.
    static constexpr uint32_t currentVersion = 1;

    uint32_t version;
    // Starts GTK on the display DISPLAY names; whether that worked (asked once).
    bool (*startGtk)();
    // Runs the GTK work that is ready now, a bounded number of dispatches;
    // the EGL context current before is current after.
    void (*iterate)();
    // REQUIRES: startGtk() returned true. `observer` is borrowed and outlives the view.
    std::unique_ptr<WebKitView> (*makeView)(WebKitViewObserver& observer, CGSize size);
};

inline constexpr const char* webKitModuleSymbol = "vorel_webkit_module";

} // namespace vorel

// What loads and shows a web view's pages, behind WKWebView: WebKitGTK in an
// offscreen window when GTK has a display (WebKitPageEngine), else fetches
// through URLSession that show the page's address (AddressPageEngine). The
// engine reports through its client; the view turns that into delegate calls.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "platform/webkit/WKNavigationDelegate.h"

#include <functional>
#include <memory>
#include <string>

typedef struct _cairo cairo_t;

namespace vorel {

class WebPageClient {
public:
    virtual ~WebPageClient() = default;
    // Asks whether `action` may load; `decide` runs once with the answer (a
    // `decide` destroyed uncalled cancels).
    virtual void decidePolicy(const WKNavigationAction& action, std::function<void(bool allow)> decide) = 0;
    virtual void didStart() = 0;
    virtual void didFinish() = 0;
    virtual void didFail(const std::string& error) = 0;
    // New pixels are ready to draw.
    virtual void pageDidChange() = 0;
};

class WebPageEngine {
public:
    virtual ~WebPageEngine() = default;

    virtual void loadRequest(const platform::MutableURLRequest& request) = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    virtual void stopLoading() = 0;
    virtual bool isLoading() const = 0;
    // The address of the page shown (after redirects); empty before the first.
    virtual std::string URL() const = 0;
    // The page's title; empty when it has none (or is not rendered).
    virtual std::string title() const = 0;
    // The view's size in points changed.
    virtual void setSize(CGSize size) = 0;
    // Paints the page into `size` points at the origin of `cr`.
    virtual void draw(cairo_t* cr, CGSize size) const = 0;
    // Whether the engine renders the page itself (WebKit) or only its address.
    virtual bool rendersPages() const = 0;

    // Input in the view's points.
    enum class PointerEvent { Press, Motion, Release };
    virtual void pointer(PointerEvent event, CGPoint point) = 0;
    virtual void scroll(CGPoint point, float dx, float dy) = 0;
    // `keyval` is an X key symbol (a letter's is its code); `pressed` or released.
    virtual void key(uint32_t keyval, bool pressed) = 0;
};

} // namespace vorel

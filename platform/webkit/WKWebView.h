// WKWebView: a view that shows web pages. With a display, WebKitGTK loads and
// renders each page offscreen and the view draws its pixels in its own
// rectangle of the window; touches, the wheel and keys go to the page.
// Without one (no X display), each navigation is fetched through URLSession
// and the view shows the page's address instead. Either way every navigation
// asks the navigation delegate first, then reports its start and its finish
// or failure, and the view keeps the back history.
// REQUIRES: main thread only; the engines run on the main run loop.
#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"
#include "platform/webkit/WKNavigationDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class WebPageEngine;

class WKWebView : public UIView {
public:
    // The identifier of the label that shows the address where pages are not rendered.
    static constexpr const char* addressLabelIdentifier = "WKWebView.address";

    explicit WKWebView(CGRect frame = {});
    ~WKWebView() override;

    // Borrowed; null: everything loads and nobody hears of it.
    WKNavigationDelegate* navigationDelegate() const { return m_delegate; }
    void setNavigationDelegate(WKNavigationDelegate* delegate) { m_delegate = delegate; }

    // Starts a navigation to `request` (method, header fields, body and
    // time-out as set), first asking the delegate.
    void loadRequest(const platform::MutableURLRequest& request);
    bool canGoBack() const;
    // Navigates to the previous page of the history (asking the delegate).
    void goBack();
    void stopLoading();
    bool isLoading() const;
    // The address of the page shown; empty before the first has loaded.
    std::string URL() const;
    // The page's title; empty where pages are not rendered.
    std::string title() const;
    // Whether pages are rendered (WebKit on a display) or only their address shown.
    bool rendersPages() const;

    // Input beside touches (the window's routing is SDLWebInput): the wheel
    // at `point` (view points, in lines; positive dy scrolls down) and keys
    // (X key symbols).
    void scrollWheel(CGPoint point, float dx, float dy);
    void keyDown(uint32_t keyval);
    void keyUp(uint32_t keyval);

    void setFrame(CGRect frame) override;
    void drawContent(cairo_t* cr, float scale) const override;
    void touchesBegan(const std::vector<UITouch>& touches) override;
    void touchesMoved(const std::vector<UITouch>& touches) override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    void touchesCancelled(const std::vector<UITouch>& touches) override;

private:
    class Client;

    void showAddress();

    std::unique_ptr<Client> m_client;
    std::unique_ptr<WebPageEngine> m_engine;
    WKNavigationDelegate* m_delegate { nullptr };
    // The page's address, drawn where pages are not rendered.
    UILabel m_addressLabel;
    int64_t m_pointerTouch { -1 };
};

} // namespace vorel

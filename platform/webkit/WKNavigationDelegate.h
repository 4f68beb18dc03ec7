// WKNavigationDelegate: what a web view asks and tells its owner about each
// navigation: whether a request may load (asked first, for every navigation:
// a load the program starts, a link, a form, going back), then that the load
// started, finished or failed. The handler may be called later; one that is
// never called cancels the navigation when it is destroyed.
// REQUIRES: main thread only.
#pragma once

#include "platform/urlsession/MutableURLRequest.h"

#include <functional>
#include <string>

namespace vorel {

class WKWebView;

enum class WKNavigationActionPolicy { Cancel, Allow };

enum class WKNavigationType { LinkActivated, FormSubmitted, BackForward, Reload, Other };

struct WKNavigationAction {
    // What the navigation would load (for a link: the address, GET).
    platform::MutableURLRequest request;
    WKNavigationType navigationType { WKNavigationType::Other };
};

class WKNavigationDelegate {
public:
    virtual ~WKNavigationDelegate() = default;

    // Calls `decisionHandler` once, now or later. Allows everything unless overridden.
    virtual void webViewDecidePolicyForNavigationActionDecisionHandler(
        WKWebView&, const WKNavigationAction&, std::function<void(WKNavigationActionPolicy)> decisionHandler)
    {
        decisionHandler(WKNavigationActionPolicy::Allow);
    }
    // An allowed navigation began loading.
    virtual void webViewDidStartProvisionalNavigation(WKWebView&) { }
    // The page and what it needs have loaded.
    virtual void webViewDidFinishNavigation(WKWebView&) { }
    // The load failed (`error` says why); the view shows no error page.
    virtual void webViewDidFailNavigationWithError(WKWebView&, const std::string&) { }
};

} // namespace vorel

/*
 * Shows one pay address in a web view that fills the page and turns the back button and the
 * application's activation into calls of the owner's callback. viewDidLoad registers the
 * activation observer, adds the web view and starts loadUrl, so the address and the mode must be
 * set before the view loads. The mode decides whether the address goes out as it is or as an
 * escaped request with a referer. The web view then asks this page, its delegate, about
 * navigations, and a finished one dismisses the progress view.
 */
#include "plsdk/pay/PLWebPayVC.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/webkit/WebAddress.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/SdkAddresses.h"
#include "rt2/base/Log.h"

#include <cctype>

namespace vorel {

namespace {

// Characters a URL may hold as they are (RFC 3986 unreserved and reserved).
bool isURLCharacter(unsigned char c)
{
    // The parameter is an unsigned char because isalnum is undefined for negative values, which
    // UTF-8 bytes could give as plain char.
    if (std::isalnum(c))
        return true;
    // The percent sign is left out on purpose: addingPercentEscapes decides whether it starts an
    // escape or must be escaped itself.
    static constexpr std::string_view others = "-._~:/?#[]@!$&'()*+,;=";
    return others.find(char(c)) != std::string_view::npos;
}

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

PLWebPayVC::PLWebPayVC() = default;

PLWebPayVC::~PLWebPayVC()
{
    // The observer was registered under this pointer, so the same pointer removes it.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The web view is a member and outlives this body; without a delegate its teardown cannot call
    // back into a half-destroyed page.
    if (m_webView)
        m_webView->setNavigationDelegate(nullptr);
    log(LogLevel::Info, "web销毁了");
}

std::string PLWebPayVC::addingPercentEscapes(std::string_view url)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // Two hex digits must follow the percent sign for it to stay. For example, "a b%20%"
        // becomes "a%20b%20%25": the space is escaped, the existing escape is kept and the lone
        // sign at the end is escaped.
        const bool keptEscape = c == '%' && i + 2 < url.size() && isHexDigit(url[i + 1]) && isHexDigit(url[i + 2]);
        if (isURLCharacter(c) || keptEscape) {
            escaped += char(c);
            continue;
        }
        escaped += '%';
        escaped += hex[c >> 4];
        escaped += hex[c & 0xF];
    }
    return escaped;
}

WKWebView* PLWebPayVC::webView()
{
    if (!m_webView) {
        m_webView = std::make_unique<WKWebView>(view()->bounds());
        m_webView->setBackgroundColor({ 1, 1, 1, 1 });
        m_webView->setNavigationDelegate(this);
    }
    return m_webView.get();
}

PLProgressDP* PLWebPayVC::avi()
{
    if (!m_avi) {
        // Where a phone's page fills its screen: in the middle of the page,
        // a little above, and kept there when the page changes size.
        const CGRect page = view()->bounds();
        // On a page 400 wide and 800 high this gives x 150 and y 320, so the middle of the view
        // lies 30 above the middle of the page.
        m_avi = std::make_unique<PLProgressDP>(
            CGRect { page.width / 2 - 50, page.height / 2 - 80, 100, 100 }, PLSdkContext::current().runLoop());
        m_avi->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin
            | UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    }
    return m_avi.get();
}

void PLWebPayVC::viewDidLoad()
{
    PLBaseVC::viewDidLoad();
    const WeakPtr<PLWebPayVC> weak = m_weakFactory.weakPtr();
    NotificationCenter::defaultCenter().addObserver(
        this, UIApplication::didBecomeActiveNotification, nullptr, [this, weak](const Notification&) {
            // The weak pointer is tested before the captured this is used, so a notification
            // arriving after the page is gone does nothing.
            if (weak.get())
                cancelBtnClick();
        });
    view()->setBackgroundColor({ 1, 1, 1, 1 });
    view()->addSubview(webView());
    loadUrl();
}

void PLWebPayVC::viewDidLayoutSubviews()
{
    // Layout can run before the web view is made; viewIfLoaded avoids loading the view just to
    // measure it.
    if (m_webView && viewIfLoaded())
        m_webView->setFrame(viewIfLoaded()->bounds());
}

void PLWebPayVC::loadUrl()
{
    // Added after the web view, so the progress view lies above it.
    view()->addSubview(avi());
    m_avi->show();
    // The address comes from a server reply: nothing but a web page opens here.
    if (!isWebAddress(m_url)) {
        // The query is kept out of the log. The result is a string_view, which need not end in a
        // null, hence the explicit length in the format.
        const std::string_view logged = addressWithoutQuery(m_url);
        log(LogLevel::Error, "PLWebPayVC: not a web address, not loaded: %.*s", int(logged.size()), logged.data());
        return;
    }
    if (!m_isGFWXH5) {
        webView()->loadRequest(platform::MutableURLRequest(m_url));
        return;
    }
    platform::MutableURLRequest request(addingPercentEscapes(m_url));
    request.setTimeoutInterval(wxRequestTimeout);
    request.setHTTPMethod("GET");
    request.setValueForHTTPHeaderField(PLSdkContext::current().settings().webPayReferer, "Referer");
    webView()->loadRequest(request);
}

void PLWebPayVC::popAction()
{
    cancelBtnClick();
}

// Calls a local copy of the callback, because popping the page may destroy the member while it is
// still running. Without a callback nothing happens.
void PLWebPayVC::cancelBtnClick()
{
    // The callback may pop this page: nothing here touches it afterwards.
    if (const std::function<void(PLWebPayVC&)> callBack = m_webViewCallBack)
        callBack(*this);
}

// Every navigation used to be allowed; a pay page leads only to other web pages.
void PLWebPayVC::webViewDecidePolicyForNavigationActionDecisionHandler(
    WKWebView&, const WKNavigationAction& action, std::function<void(WKNavigationActionPolicy)> decisionHandler)
{
    decisionHandler(mayLoadInSdkWebView(action.request.url(), "PLWebPayVC") ? WKNavigationActionPolicy::Allow
                                                                            : WKNavigationActionPolicy::Cancel);
}

void PLWebPayVC::webViewDidStartProvisionalNavigation(WKWebView&)
{
    log(LogLevel::Info, "开始加载");
}

void PLWebPayVC::webViewDidFinishNavigation(WKWebView&)
{
    // Tests the member instead of calling avi(), which would create a progress view only to
    // dismiss it.
    if (m_avi)
        m_avi->dismiss();
}

void PLWebPayVC::webViewDidFailNavigationWithError(WKWebView&, const std::string&)
{
    log(LogLevel::Info, "加载失败");
}

} // namespace vorel

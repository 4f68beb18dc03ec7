/*
 * A web card built from its layout, which fills the outlets and makes the view its web view's
 * navigation delegate, so a page load passes the address check before it goes on. setUrl() keeps
 * the address it loads, because the "more" button later hands that same text to the system
 * browser. Views must come from viewFromXib(), since the setters use the outlets without a null
 * test.
 */
#include "plsdk/core/PLLoginWebView.h"

#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

std::shared_ptr<PLLoginWebView> PLLoginWebView::viewFromXib(std::string& error)
{
    auto card = ViewFromXib::loadView<PLLoginWebView>("PLLoginWebView", error);
    if (!card)
        return nullptr;
    // Taken while the outlet is known to live: the destructor asks this weak pointer, as m_webView
    // itself would dangle if the web view went first.
    card->m_weakWebView = weakPtrTo(*card->m_webView);
    // The delegate goes in as a bare pointer, so the destructor takes it back from a web view that
    // is still there.
    card->m_webView->setNavigationDelegate(card.get());
    // The layout decides the starting state: a button hidden there gives false, whatever the
    // member's default.
    card->m_isShowMore = !card->m_moreBtn->isHidden();
    return card;
}

const UILayoutConnectionTable& PLLoginWebView::layoutConnections() const
{
    static const UILayoutConnections<PLLoginWebView> table { { { "webView", &PLLoginWebView::m_webView },
                                                                 { "moreBtn", &PLLoginWebView::m_moreBtn },
                                                                 { "titleL", &PLLoginWebView::m_titleL } },
        { { "goBack", &PLLoginWebView::goBack }, { "goToSafari", &PLLoginWebView::goToSafari } } };
    return table;
}

PLLoginWebView::~PLLoginWebView()
{
    // The layout may take the web view down after this view.
    if (WKWebView* webView = m_weakWebView.get())
        webView->setNavigationDelegate(nullptr);
}

void PLLoginWebView::setName(std::string name)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_name = std::move(name);
    m_titleL->setText(m_name);
}

void PLLoginWebView::setUrl(std::string url)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_url = std::move(url);
    m_webView->loadRequest(platform::MutableURLRequest(m_url));
}

void PLLoginWebView::setIsShowMore(bool show)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_isShowMore = show;
    m_moreBtn->setHidden(!show);
}

void PLLoginWebView::goBack()
{
    VOREL_ASSERT_MAIN_THREAD();
    removeFromSuperview();
}

void PLLoginWebView::goToSafari()
{
    VOREL_ASSERT_MAIN_THREAD();
    openWebAddress(m_url, "PLLoginWebView");
}

void PLLoginWebView::webViewDecidePolicyForNavigationActionDecisionHandler(
    WKWebView&, const WKNavigationAction& action, std::function<void(WKNavigationActionPolicy)> decisionHandler)
{
    VOREL_ASSERT_MAIN_THREAD();
    // WebKit holds the navigation until the handler is called, so both outcomes must answer it.
    // Links followed inside the page come through here too, not only the address given to
    // setUrl().
    decisionHandler(mayLoadInSdkWebView(action.request.url(), "PLLoginWebView") ? WKNavigationActionPolicy::Allow
                                                                                : WKNavigationActionPolicy::Cancel);
}

void PLLoginWebView::webViewDidStartProvisionalNavigation(WKWebView&)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "开始加载");
}

void PLLoginWebView::webViewDidFinishNavigation(WKWebView& webView)
{
    VOREL_ASSERT_MAIN_THREAD();
    webView.setOpaque(false);
    webView.setBackgroundColor(UIColor::clearColor());
}

void PLLoginWebView::webViewDidFailNavigationWithError(WKWebView&, const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "加载失败");
}

} // namespace vorel

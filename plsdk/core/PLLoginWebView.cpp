#include "plsdk/core/PLLoginWebView.h"

#include "plsdk/core/PLNibWiring.h"
#include "plsdk/core/SdkAddresses.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

std::shared_ptr<PLLoginWebView> PLLoginWebView::viewFromXib(std::string& error)
{
    VOREL_ASSERT_MAIN_THREAD();
    PLNibWiring wiring({ "webView", "moreBtn", "titleL" }, { "goBack", "goToSafari" });
    auto card = PLNibWiring::load<PLLoginWebView>("PLLoginWebView", wiring, error);
    if (!card)
        return nullptr;
    card->m_webView = wiring.outlet<WKWebView>("webView");
    card->m_moreBtn = wiring.outlet<UIButton>("moreBtn");
    card->m_titleL = wiring.outlet<UILabel>("titleL");
    if (!card->m_webView || !card->m_moreBtn || !card->m_titleL) {
        PLNibWiring::fail("PLLoginWebView: the layout lacks the web view, the more button or the title", error);
        return nullptr;
    }
    PLLoginWebView* view = card.get();
    wiring.bind([view](const std::string& action, UIButton&) {
        if (action == "goBack")
            view->goBack();
        else
            view->goToSafari();
    });
    view->m_webViewLifetime = view->m_webView->lifetime();
    view->m_webView->setNavigationDelegate(view);
    view->m_isShowMore = !view->m_moreBtn->isHidden();
    return card;
}

PLLoginWebView::~PLLoginWebView()
{
    // The layout may take the web view down after this view.
    if (!m_webViewLifetime.expired())
        m_webView->setNavigationDelegate(nullptr);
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

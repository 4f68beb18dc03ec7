// The in-SDK web page. Three departures from the first design, held by
// PLSuWebVCTest and SdkAddressesTest: the address is logged without its
// query (task links carry the user's name, device id and signature); only an
// http or https address is ever handed to the system (the game box's address
// comes from a server reply, and the browser button must not open other
// schemes); and only web addresses load (every load used to be allowed, so a
// server's "file:", "data:" or "javascript:" address loaded here).
#include "plsdk/core/PLSuWebVC.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/webkit/WebAddress.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

PLSuWebVC::~PLSuWebVC()
{
    if (m_webView)
        m_webView->setNavigationDelegate(nullptr);
    // The bar borrows the buttons made here: it must not hold them past this screen.
    if (UINavigationController* navigation = navigationController()) {
        if (navigation->navigationBar().item() == &navigationItem())
            navigation->navigationBar().setItem(nullptr);
    }
}

const UILayoutConnectionTable& PLSuWebVC::layoutConnections() const
{
    static const UILayoutConnections<PLSuWebVC> table { { { "webView", &PLSuWebVC::m_webView } } };
    return table;
}

void PLSuWebVC::loadView()
{
    VOREL_ASSERT_MAIN_THREAD();
    ViewFromXib::registerClasses();
    std::string error = std::string("no ") + PLSDKResources::bundleName + ".bundle";
    if (const auto bundle = PLSDKResources::sdkBundle()) {
        auto layout = UILayout::loadScene(*bundle / (std::string(storyboardName) + ".json"), sceneIdentifier, this);
        if (layout)
            m_layout = std::move(*layout);
        else
            error = layout.status().message();
    }
    if (!m_layout || !m_layout->lastTopLevelView()) {
        log(LogLevel::Error, "PLSuWebVC: no scene %s: %s", sceneIdentifier, error.c_str());
        m_webView = nullptr;
        UIViewController::loadView();
        return;
    }
    setView(m_layout->lastTopLevelView());
}

UIButton* PLSuWebVC::backBtn()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_backBtn) {
        m_backBtn = std::make_unique<UIButton>(CGRect { 0, 0, 25, 25 });
        m_backBtn->setIdentifier("PLSuWebVC.back");
        m_backBtn->setImageForState(PLSDKResources::sdkImageNamed("PL_nav_back.png"), UIControlStateNormal);
        m_backBtn->setTouchUpInside([this](UIButton&) { goBack(); });
    }
    return m_backBtn.get();
}

UIButton* PLSuWebVC::moreBtn()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_moreBtn) {
        m_moreBtn = std::make_unique<UIButton>(CGRect { 0, 0, 25, 25 });
        m_moreBtn->setIdentifier("PLSuWebVC.more");
        m_moreBtn->setImageForState(PLSDKResources::sdkImageNamed("pl_tab_webMore.png"), UIControlStateNormal);
        m_moreBtn->setTouchUpInside([this](UIButton&) { goToSafari(); });
    }
    return m_moreBtn.get();
}

void PLSuWebVC::viewDidLoad()
{
    VOREL_ASSERT_MAIN_THREAD();
    auto left = std::make_shared<UIBarButtonItem>();
    left->customView = backBtn();
    navigationItem().setLeftBarButtonItem(std::move(left));
    navigationItem().setTitle(m_name);
    if (m_webView) {
        m_webView->setNavigationDelegate(this);
        m_webView->loadRequest(platform::MutableURLRequest(m_url));
    }
    if (m_isShowMore) {
        auto right = std::make_shared<UIBarButtonItem>();
        right->customView = moreBtn();
        navigationItem().setRightBarButtonItem(std::move(right));
    }
    if (UINavigationController* navigation = navigationController())
        navigation->navigationBar().reloadItem();
}

void PLSuWebVC::viewDidLayoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_webView && viewIfLoaded())
        m_webView->setFrame(viewIfLoaded()->bounds());
}

void PLSuWebVC::goBack()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_webView && m_webView->canGoBack()) {
        m_webView->goBack();
        return;
    }
    UINavigationController* navigation = navigationController();
    if (!navigation)
        return;
    if (m_isShowSuperVc) {
        navigation->popViewController(true);
        return;
    }
    // This screen may go with the container: nothing after this touches it.
    navigation->dismissViewController(true, [] {
        if (!ShareVale::sharedInstance().isHideSuspend())
            TSQHelperBtn::show();
    });
}

void PLSuWebVC::goToSafari()
{
    VOREL_ASSERT_MAIN_THREAD();
    openWebAddress(m_url, "PLSuWebVC");
}

void PLSuWebVC::webViewDecidePolicyForNavigationActionDecisionHandler(
    WKWebView&, const WKNavigationAction& action, std::function<void(WKNavigationActionPolicy)> decisionHandler)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string& address = action.request.url();
    const std::string_view logged = addressWithoutQuery(address);
    log(LogLevel::Info, "url str = %.*s", int(logged.size()), logged.data());
    if (address.find(boxLinkMark) != std::string::npos) {
        openGameBoxPage("PLSuWebVC");
        decisionHandler(WKNavigationActionPolicy::Cancel);
        return;
    }
    decisionHandler(
        mayLoadInSdkWebView(address, "PLSuWebVC") ? WKNavigationActionPolicy::Allow : WKNavigationActionPolicy::Cancel);
}

void PLSuWebVC::webViewDidStartProvisionalNavigation(WKWebView&)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "开始加载");
}

void PLSuWebVC::webViewDidFailNavigationWithError(WKWebView&, const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "加载失败");
}

} // namespace vorel

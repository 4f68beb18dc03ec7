// PLWebPayVC: the web pay page of an Alipay or WeChat web payment. The owner
// sets the address, the mode and the callback, titles it and pushes it onto
// its navigation container. The page loads the address (only an http or
// https one, as every page it then goes to: SdkAddresses) and reports the player's leaving through webViewCallBack: the
// back button and the application becoming active again (the player comes
// back from the WeChat app, the Alipay app or the browser) both count, each
// time. The page never closes itself: the callback's owner pops it.
// In the official WeChat mode the address is percent-escaped and the request
// carries the configured pay referer, as WeChat's page requires.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/webkit/WKWebView.h"
#include "plsdk/core/PLBaseVC.h"
#include "plsdk/core/PLProgressDP.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vorel {

class PLWebPayVC : public PLBaseVC, private WKNavigationDelegate {
public:
    // Seconds the official WeChat page's request may wait for data.
    static constexpr double wxRequestTimeout = 60;

    PLWebPayVC();
    ~PLWebPayVC() override;

    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }
    bool isGFWXH5() const { return m_isGFWXH5; }
    void setIsGFWXH5(bool value) { m_isGFWXH5 = value; }
    void setWebViewCallBack(std::function<void(PLWebPayVC&)> callBack) { m_webViewCallBack = std::move(callBack); }

    // Made on first use.
    WKWebView* webView();
    PLProgressDP* avi();

    void viewDidLoad() override;
    // The web view fills the page.
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const { return false; }
    // The back button: the player leaves the page.
    void popAction() override;
    void cancelBtnClick();
    void loadUrl();

    // `url` with every byte outside the URL characters percent-escaped
    // (UTF-8); escapes already in it are kept.
    static std::string addingPercentEscapes(std::string_view url);

private:
    void webViewDecidePolicyForNavigationActionDecisionHandler(WKWebView&, const WKNavigationAction& action,
        std::function<void(WKNavigationActionPolicy)> decisionHandler) override;
    void webViewDidStartProvisionalNavigation(WKWebView&) override;
    void webViewDidFinishNavigation(WKWebView&) override;
    void webViewDidFailNavigationWithError(WKWebView&, const std::string& error) override;

    std::string m_url;
    bool m_isGFWXH5 { false };
    std::function<void(PLWebPayVC&)> m_webViewCallBack;
    std::unique_ptr<WKWebView> m_webView;
    std::unique_ptr<PLProgressDP> m_avi;
    WeakPtrFactory<PLWebPayVC> m_weakFactory { *this };
};

} // namespace vorel

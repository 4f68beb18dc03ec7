// PLLoginWebView: a web page inside a card ("PLLoginWebView.json", 300 × 310),
// over the real-name form of the login window and of the user centre. Its
// title label shows the name, its web view loads the address (and turns
// transparent once a page has loaded), its "more" button, when shown, hands
// the address to the system browser, and its back button takes the view off
// its parent. Only web addresses load (SdkAddresses); starts and failures
// are logged.
// REQUIRES: main thread only, with the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutConnections.h"
#include "platform/uikit/UIView.h"
#include "platform/webkit/WKWebView.h"

#include <memory>
#include <string>

namespace vorel {

class PLLoginWebView : public UIView, public WKNavigationDelegate, public UILayoutOwner {
public:
    const UILayoutConnectionTable& layoutConnections() const override;
    // Null, with the reason logged and in `error`, when the layout does not load.
    static std::shared_ptr<PLLoginWebView> viewFromXib(std::string& error);
    ~PLLoginWebView() override;

    WKWebView* webView() const { return m_webView; }
    UIButton* moreBtn() const { return m_moreBtn; }
    UILabel* titleL() const { return m_titleL; }

    const std::string& name() const { return m_name; }
    void setName(std::string name);
    const std::string& url() const { return m_url; }
    // Loads the address into the web view.
    void setUrl(std::string url);
    bool isShowMore() const { return m_isShowMore; }
    void setIsShowMore(bool show);

    // The back button.
    void goBack();
    // The "more" button: only an http or https address leaves the SDK.
    void goToSafari();

    void webViewDecidePolicyForNavigationActionDecisionHandler(WKWebView& webView, const WKNavigationAction& action,
        std::function<void(WKNavigationActionPolicy)> decisionHandler) override;
    void webViewDidStartProvisionalNavigation(WKWebView& webView) override;
    void webViewDidFinishNavigation(WKWebView& webView) override;
    void webViewDidFailNavigationWithError(WKWebView& webView, const std::string& error) override;

private:
    WKWebView* m_webView { nullptr };
    // The outlet again, weakly, for the destructor.
    WeakPtr<WKWebView> m_weakWebView;
    UIButton* m_moreBtn { nullptr };
    UILabel* m_titleL { nullptr };
    std::string m_name;
    std::string m_url;
    bool m_isShowMore { true };
};

} // namespace vorel

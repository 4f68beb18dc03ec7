// PLSuWebVC: one web page of the platform inside the SDK (the user agreement,
// the user centre's task and service tabs, help and detail pages). The caller
// sets a title and an address, then pushes or presents it. The screen comes
// from the scene "PLSuWebVC" of the SDK bundle's storyboard "PLSuTabBarVC",
// whose web view is an outlet. Its back button goes back inside the page
// first and leaves the screen only when the page cannot go back; its "more"
// button hands the given address to the system browser; a container it
// dismisses brings the floating helper button back (unless switched off); a link to the game
// box ("plinto://rw") opens the box's address instead of loading.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIViewController.h"
#include "platform/webkit/WKWebView.h"

#include <memory>
#include <string>

namespace vorel {

class PLSuWebVC : public UIViewController, public WKNavigationDelegate, public UILayoutOwner {
public:
    static constexpr const char* storyboardName = "PLSuTabBarVC";
    static constexpr const char* sceneIdentifier = "PLSuWebVC";
    // The mark of a link that sends the user to the game-box app.
    static constexpr const char* boxLinkMark = "plinto://rw";

    PLSuWebVC() = default;
    ~PLSuWebVC() override;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }
    // When the page cannot go back: pop this screen (true) or dismiss the container (false).
    bool isShowSuperVc() const { return m_isShowSuperVc; }
    void setIsShowSuperVc(bool value) { m_isShowSuperVc = value; }
    // Show the button that opens the page in the system browser.
    bool isShowMore() const { return m_isShowMore; }
    void setIsShowMore(bool value) { m_isShowMore = value; }

    // The storyboard's web view; null when the scene did not load.
    WKWebView* webView() const { return m_webView; }
    // Made on first use.
    UIButton* backBtn();
    UIButton* moreBtn();

    void loadView() override;
    void viewDidLoad() override;
    // The web view fills the screen's view.
    void viewDidLayoutSubviews() override;
    void goBack();
    void goToSafari();

    // The web view's delegate.
    void webViewDecidePolicyForNavigationActionDecisionHandler(WKWebView& webView, const WKNavigationAction& action,
        std::function<void(WKNavigationActionPolicy)> decisionHandler) override;
    void webViewDidStartProvisionalNavigation(WKWebView& webView) override;
    void webViewDidFailNavigationWithError(WKWebView& webView, const std::string& error) override;

    // The storyboard's outlets.
    const UILayoutConnectionTable& layoutConnections() const override;

private:
    std::string m_name;
    std::string m_url;
    bool m_isShowSuperVc { false };
    bool m_isShowMore { false };
    std::unique_ptr<UILayout> m_layout;
    WKWebView* m_webView { nullptr };
    std::unique_ptr<UIButton> m_backBtn;
    std::unique_ptr<UIButton> m_moreBtn;
};

} // namespace vorel

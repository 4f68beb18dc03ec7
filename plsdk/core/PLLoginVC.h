// PLLoginVC: the platform's sign-in screen, in a window of its own above the
// game under a PLNavigationController (scene "PLLoginVC" of the SDK bundle's
// storyboard "PLUserShow"). Its card pages between the phone, password and
// registration pages, hands the chosen page's request to its sign-in flow
// (PLSignIn), and then shows the steps after a login in a fixed order: the
// real-name form when the reply asks for it, the notice, the sub-account
// choice, and finally the success callback, the helper button and the
// online-time heartbeat, after which the window closes. A failed request
// leaves the window open for another try. One window is open at most;
// replies reaching a closed window do nothing.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/AccountResponses.h"
#include "plsdk/core/PLBaseVC.h"
#include "plsdk/core/PLSignIn.h"
#include "plsdk/core/PLSubView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

class PLLoginRzView;
class PLLoginWebView;
class PLNavigationController;
class PLNoticeVC;
class PLPhoneLoginView;
class PLProgressDP;
class PLPwdLoginView;
class PLQuickLoginView;
class PLRandomLoginView;

class PLLoginVC : public PLBaseVC,
                  public UILayoutOwner,
                  public UIScrollViewDelegate,
                  public std::enable_shared_from_this<PLLoginVC>,
                  private PLSignIn::Observer {
public:
    using SuccessBlock = PLSignIn::SuccessBlock;
    using FailedBlock = PLSignIn::FailedBlock;

    static constexpr const char* storyboardName = "PLUserShow";
    static constexpr float pageWidth = 300;
    static constexpr float pageHeight = 270;
    static constexpr float cardOffset = 600;
    // Seconds from a login to its next step, and from a saved screenshot to the login.
    static constexpr double stepDelay = 1;
    static constexpr double showDuration = 0.5;
    static constexpr double dropDuration = 0.3;
    // The window dims behind the card as it comes in and clears as it closes.
    static constexpr double dimDuration = 0.5;
    static constexpr double closeDuration = 0.3;
    static constexpr UIColor dimColor { 0, 0, 0, 0.5f };
    // The card springs in and drops out.
    static constexpr UIViewSpring showSpring { 0.6f, 0.8f };
    static constexpr UIViewSpring dropSpring { 0.75f, 0 };
    static constexpr int firstPageTag = 10;
    static constexpr const char* screenshotToast = "注册成功，已截图";

    // Opens the login window (closing one still open): the helper button
    // hides, the window covers the main screen and the card comes in. The
    // screen lives as long as its window.
    static PLLoginVC& loadAlterLoginVCResultSuccessFailed(SuccessBlock success, FailedBlock failed);
    // The open login window's screen in this SDK run; null when none is open.
    static PLLoginVC* shown();
    // Closes an open login window at once, without a result (the SDK stops).
    static void dropShown();

    ~PLLoginVC() override;

    UIWindow* keyWindow() const { return m_keyWindow; }
    UIView* loginView() const { return m_loginView; }
    UIScrollView* scrollView() const { return m_scrollView; }
    UIView* btnsView() const { return m_btnsView; }
    UIButton* nowBtn() const { return m_nowBtn; }
    UIView* indicator() const { return m_indicator; }
    PLPhoneLoginView* phoneView() const { return m_phoneView.get(); }
    PLPwdLoginView* pwdView() const { return m_pwdView.get(); }
    PLRandomLoginView* randomView() const { return m_randomView.get(); }
    PLLoginRzView* rzView() const { return m_rzView.get(); }
    PLSubView* subNameView() const { return m_subNameView.get(); }
    // The web page over the real-name form; null until the form asked for one.
    PLLoginWebView* webView() const { return m_webView.get(); }
    // The box-app sign-in view (300 × 270), made on first request and placed on no page.
    PLQuickLoginView* quickLoginView();
    PLNoticeVC* noticeVC() const { return m_noticeVC.get(); }
    PLProgressDP* progress() const { return m_progress.get(); }
    const std::shared_ptr<LoginResult>& loginData() const { return m_signIn.loginData(); }

    void phoneLoginWithNumberCode(const std::string& number, const std::string& code);
    void pwdLoginWithNamePwd(const std::string& name, const std::string& pwd);
    void doRegisterWithNamePwd(const std::string& name, const std::string& pwd);
    void doTypeBtnClick(UIButton& button);
    // The user agreement, pushed on the window's navigation container.
    void goToProtocalVc();
    // The anti-addiction details, on the real-name form.
    void goToDetailWebVc();
    void initGameView();
    void ShowOrHideNotice();
    void goToSuNameVC();
    void callBackLoginWithModel(const PLSubViewModel& model);
    void loginSuccessLogintimeUserNameSignLoginData(const std::string& loginTime, const std::string& userName,
        const std::string& sign, std::shared_ptr<LoginResult> loginData);
    void goBackToPreviousWindow();
    void loginFailedMessageCode(const std::string& message, const std::string& code);
    bool shouldAutorotate() const { return false; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const UILayoutConnectionTable& layoutConnections() const override;

    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

protected:
    void loadView() override;

private:
    friend struct PLOpenLogin;
    PLLoginVC(SuccessBlock success, FailedBlock failed);

    // What the sign-in flow tells.
    void signInDidSucceed() override { initGameView(); }
    void signInDidFail(const std::string& message) override;
    void accountDidRegister() override;
    void noticeDidArrive(const std::optional<std::string>& dueContent) override;
    void noticeDidFail() override;

    void setUpPages();
    void showProgress();
    void hideProgress();
    void toastOverCard(const std::string& text);
    // The screen drawn into the album; false when the album refuses it.
    bool saveScreenshot();
    void placeIndicatorUnder(UIButton& button);

    std::unique_ptr<UILayout> m_layout;
    // Both owned with the screen by the open window's record.
    UIWindow* m_keyWindow { nullptr };
    PLNavigationController* m_navigation { nullptr };
    UIView* m_loginView { nullptr };
    UIScrollView* m_scrollView { nullptr };
    UIView* m_btnsView { nullptr };
    UIButton* m_oneBtn { nullptr };
    UIButton* m_nowBtn { nullptr };
    UIView* m_indicator { nullptr };
    std::shared_ptr<PLPhoneLoginView> m_phoneView;
    std::shared_ptr<PLPwdLoginView> m_pwdView;
    std::shared_ptr<PLRandomLoginView> m_randomView;
    std::shared_ptr<PLLoginRzView> m_rzView;
    std::shared_ptr<PLLoginWebView> m_webView;
    std::shared_ptr<PLQuickLoginView> m_quickLoginView;
    std::shared_ptr<PLSubView> m_subNameView;
    std::shared_ptr<PLNoticeVC> m_noticeVC;
    std::unique_ptr<PLProgressDP> m_progress;
    PLSignIn m_signIn;
    std::unique_ptr<RunLoop::Timer> m_stepTimer;
    std::shared_ptr<UIViewAnimation> m_dimming;
};

} // namespace vorel

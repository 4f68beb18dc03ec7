// PLSuUserVC ("我的"): the first tab of the user centre, from the scene
// "PLSuUserVC" of its storyboard. It shows the player's card (avatar,
// nickname, account, membership and pay badges), the three balances, the
// coupon summary, the unread-message count, the phone and real-name rows and
// the switches, all from its home model (PLUserHome: one "sdkhome/index"
// reply), loaded when the page loads and again on every return to it. It opens the bills, messages,
// bookings, coupon and sub-account screens and the platform-coin shop (from
// its "充值" and from the coin bills' own) on its navigation container, and
// shows the phone, real-name and reset-password dialogs on a dimming cover
// that each dialog takes away when it closes; the real-name form's links open
// in a web card over it. A refused or failed load is
// toasted and the page keeps what it shows.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/ucenter/PLUserHome.h"
#include "rt2/base/Json.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

class PLLoginRzView;
class PLLoginWebView;
class PLSuBangView;
class PLSuForgetView;
class PLSuJieView;

class PLSuUserVC : public UIViewController, public UILayoutOwner, private PLUserHome::Observer {
public:
    static constexpr const char* sceneIdentifier = "PLSuUserVC";
    static constexpr const char* homePath = PLUserHome::homePath;
    static constexpr double copyToastDelay = 0.1;
    // The tags of the shortcut buttons: game box, messages, customer-service chat, bookings.
    static constexpr int64_t boxTag = 10;
    static constexpr int64_t messagesTag = 11;
    static constexpr int64_t chatTag = 12;
    static constexpr int64_t bookingsTag = 13;

    PLSuUserVC();
    ~PLSuUserVC() override;

    // Run when the player logs out from this page or a screen it opened.
    const std::function<void()>& logoutBlock() const { return m_home.logoutBlock(); }
    void setLogoutBlock(std::function<void()> block) { m_home.setLogoutBlock(std::move(block)); }

    // The payload "c" of the last home reply that succeeded (an empty object before).
    const JsonValue& dic() const { return m_home.dic(); }
    bool isBang() const { return m_home.isBang(); }
    void setIsBang(bool bound);
    bool isRz() const { return m_home.isRz(); }
    void setIsRz(bool verified);

    UIScrollView* scrollView() const { return m_scrollView; }
    UIImageView* onePic() const { return m_onePic; }
    UIImageView* iconView() const { return m_iconView; }
    UIImageView* vipPic() const { return m_vipPic; }
    UIImageView* payPic() const { return m_payPic; }
    UIView* userView() const { return m_userView; }
    UIView* couponView() const { return m_couponView; }
    UIView* btnsView() const { return m_btnsView; }
    UIView* infoView() const { return m_infoView; }
    UIView* setView() const { return m_setView; }
    UILabel* nickL() const { return m_nickL; }
    UILabel* nameL() const { return m_nameL; }
    UILabel* ptbL() const { return m_ptbL; }
    UILabel* djqL() const { return m_djqL; }
    UILabel* xinL() const { return m_xinL; }
    UILabel* couponMoneyL() const { return m_couponMoneyL; }
    UILabel* couponNumL() const { return m_couponNumL; }
    UILabel* msgNumL() const { return m_msgNumL; }
    UILabel* mobileTitleL() const { return m_mobileTitleL; }
    UILabel* mobileL() const { return m_mobileL; }
    UILabel* rzL() const { return m_rzL; }
    UILabel* versionL() const { return m_versionL; }
    UIButton* suspendStatusBtn() const { return m_suspendStatusBtn; }
    UIButton* autoLoginBtn() const { return m_autoLoginBtn; }
    UILayoutConstraint* payPicLeft() const { return m_payPicLeft; }

    // The overlays, each made on first use and kept.
    UIView& coverView();
    PLSuBangView* bangView();
    PLSuJieView* jieView();
    PLSuForgetView* forgetView();
    PLLoginRzView* rzView();
    // The web card the real-name form opens its links in.
    PLLoginWebView* webView();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    // Beside the column of cards, the cards (UIPageLayout::besideColumn()).
    UIView* scrollStandIn(CGPoint point) override;
    void viewDidLayoutSubviews() override;
    void loadData();

    void goBack();
    void doLogout();
    void doCopy();
    void doAutoLoginBtnClick(UIButton& button);
    void doShowOrHideSuspenBtn(UIButton& button);
    void goToWebVc();
    void goToOtherVC(UIButton& sender);
    void goToCouponVc();
    void goToPtbVc();
    // The platform-coin shop, handed the player's card; a balance it reloads shows here.
    void goToRechargeVc();
    void goToBillVc();
    void goToStarsVc();
    void goToSubNameVC();
    void showBangView();
    void goToRz();
    void showForgetView();

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    // What the home model tells.
    void homeDidLoad() override { setUpUI(); }
    void homeDidFail(const std::optional<std::string>& message) override { toast(message); }

    void setUpUI();
    // The messages screen read one unread message.
    void messageRead();
    void showInCover(UIView& dialog);
    // Shows `url` named `name` in the web card over the real-name form.
    void showWebInRz(const std::string& name, const std::string& url, bool isShowMore);
    void push(std::shared_ptr<UIViewController> screen);
    void toast(const std::optional<std::string>& text);
    void forgetOutlets();

    std::unique_ptr<UILayout> m_scene;
    PLUserHome m_home { *this };
    bool m_isLayout { false };
    bool m_isFirst { false };

    UIScrollView* m_scrollView { nullptr };
    UIImageView* m_onePic { nullptr };
    UIImageView* m_twoPic { nullptr };
    UIImageView* m_iconView { nullptr };
    UIImageView* m_vipPic { nullptr };
    UIImageView* m_payPic { nullptr };
    UIView* m_userView { nullptr };
    UIView* m_couponView { nullptr };
    UIView* m_btnsView { nullptr };
    UIView* m_infoView { nullptr };
    UIView* m_setView { nullptr };
    UILabel* m_nickL { nullptr };
    UILabel* m_nameL { nullptr };
    UILabel* m_ptbL { nullptr };
    UILabel* m_djqL { nullptr };
    UILabel* m_xinL { nullptr };
    UILabel* m_couponMoneyL { nullptr };
    UILabel* m_couponNumL { nullptr };
    UILabel* m_msgNumL { nullptr };
    UILabel* m_mobileTitleL { nullptr };
    UILabel* m_mobileL { nullptr };
    UILabel* m_rzL { nullptr };
    UILabel* m_versionL { nullptr };
    UIButton* m_suspendStatusBtn { nullptr };
    UIButton* m_autoLoginBtn { nullptr };
    UILayoutConstraint* m_payPicLeft { nullptr };
    // Takes the taps on the pay badge.
    std::unique_ptr<UIButton> m_payPicTap;

    // The dialogs lie on the cover: they go before it.
    std::unique_ptr<UIView> m_coverView;
    std::shared_ptr<PLLoginRzView> m_rzView;
    std::shared_ptr<PLSuForgetView> m_forgetView;
    std::shared_ptr<PLSuBangView> m_bangView;
    std::shared_ptr<PLSuJieView> m_jieView;
    std::shared_ptr<PLLoginWebView> m_webView;
    std::unique_ptr<RunLoop::Timer> m_copyTimer;
    WeakPtrFactory<PLSuUserVC> m_weakFactory { *this };
};

} // namespace vorel

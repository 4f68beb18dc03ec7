// Dialog answers and delayed work hold the page weakly: what arrives for a
// page that went does nothing.
#include "plsdk/ucenter/PLSuUserVC.h"

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAlertPresenters.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPageLayout.h"
#include "platform/uikit/UIPasteboard.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/PLLoginRzView.h"
#include "plsdk/core/PLLoginWebView.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PLSuForgetView.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/UIButtonExtension.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/core/UIImageViewExtension.h"
#include "plsdk/core/UIViewExtension.h"
#include "plsdk/core/ViewFromXib.h"
#include "plsdk/pay/PLSuPtbVC.h"
#include "plsdk/ucenter/PLScrollScene.h"
#include "plsdk/ucenter/PLSuBangView.h"
#include "plsdk/ucenter/PLSuBillVC.h"
#include "plsdk/ucenter/PLSuCouponVC.h"
#include "plsdk/ucenter/PLSuJieView.h"
#include "plsdk/ucenter/PLSuOrderVC.h"
#include "plsdk/ucenter/PLSuSubNameVC.h"
#include "plsdk/ucenter/PLUcenterNibs.h"
#include "plsdk/ucenter/PLUserMsgVC.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

namespace {

// Also works as a marker: showForgetView() compares the phone label with this text to tell that no
// phone is bound.
constexpr const char* unboundText = "去绑定";
constexpr const char* placeholderImage = "pl_noPic.png";
// One third of 255 is 85, so this is #555555.
constexpr UIColor darkGrey { 1 / 3.f, 1 / 3.f, 1 / 3.f, 1 };
// Left distances of the pay picture: the larger one leaves room for the VIP picture, the smaller
// is used when that picture is hidden.
constexpr float vipPayPicLeft = 60;
constexpr float plainPayPicLeft = 5;
// Below the last card.
constexpr float contentBottomGap = 20;

} // namespace

PLSuUserVC::PLSuUserVC()
{
    // Its header spans the window over its own column of cards.
    setStretchesAcrossWidth(true);
}

PLSuUserVC::~PLSuUserVC()
{
    // The dialogs leave the cover, and the cover the page, before either goes.
    for (UIView* dialog : std::initializer_list<UIView*> {
             m_rzView.get(), m_forgetView.get(), m_bangView.get(), m_jieView.get(), m_payPicTap.get() }) {
        if (dialog)
            dialog->removeFromSuperview();
    }
    if (m_coverView)
        m_coverView->removeFromSuperview();
}

// Clears each pointer that layoutConnections() fills. They point into the scene and would dangle
// once it is released, so a new outlet has to be added here as well as in the table.
void PLSuUserVC::forgetOutlets()
{
    m_scrollView = nullptr;
    m_onePic = m_twoPic = m_iconView = m_vipPic = m_payPic = nullptr;
    m_userView = m_couponView = m_btnsView = m_infoView = m_setView = nullptr;
    m_nickL = m_nameL = m_ptbL = m_djqL = m_xinL = m_couponMoneyL = m_couponNumL = m_msgNumL = nullptr;
    m_mobileTitleL = m_mobileL = m_rzL = m_versionL = nullptr;
    m_suspendStatusBtn = m_autoLoginBtn = nullptr;
    m_payPicLeft = nullptr;
}

// If the scene is missing or has no top view, the page falls back to a plain view with no outlets
// set. That is why the methods below test an outlet before using it.
void PLSuUserVC::loadView()
{
    VOREL_ASSERT_MAIN_THREAD();
    ViewFromXib::registerClasses();
    m_scene = PLUcenterNibs::loadScene(sceneIdentifier, *this);
    if (!m_scene || !m_scene->lastTopLevelView()) {
        m_scene.reset();
        forgetOutlets();
        UIViewController::loadView();
        return;
    }
    // The cards scroll: the layout file puts them in the scroll view itself.
    // (Left there, they stayed put and the settings, logout and close below
    // the screen's edge could not be reached; pinned by
    // PLSuUserVCTest.TheCardsScrollToTheLastOne.)
    if (m_scrollView)
        PLScrollScene::adoptSubviews(*m_scrollView);
    // The settings card's outlet hides the controller's own setter by name.
    UIViewController::setView(m_scene->lastTopLevelView());
}

// Sets up what does not depend on the server, then asks for the data. The order matters for the
// pay picture: its tap button is made from the picture's bounds as they are now.
void PLSuUserVC::viewDidLoad()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Nothing here adjusts the scroll view's insets by itself: the content starts at the top.
    if (m_scrollView)
        PLScrollScene::fitContentHeight(*m_scrollView, contentBottomGap);
    if (m_versionL)
        m_versionL->setText(PLSdkContext::current().settings().sdkVersion);
    if (m_onePic)
        m_onePic->setImage(UIImage::imageWithColor(UIColorExtension::colorWithHexString("#6036E7")));
    // Each switch gets a title for both states, so setSelected() alone changes the text it shows.
    for (UIButton* toggle : { m_autoLoginBtn, m_suspendStatusBtn }) {
        if (!toggle)
            continue;
        toggle->setTitleForState("已关闭", UIControlStateNormal);
        toggle->setTitleForState("已开启", UIControlStateSelected);
    }
    if (m_autoLoginBtn)
        m_autoLoginBtn->setSelected(m_home.isAutoLogin());
    if (m_suspendStatusBtn)
        m_suspendStatusBtn->setSelected(m_home.isHelperShown());
    if (m_payPic) {
        // Image views ignore touches by default, and a subview of such a view gets none either, so
        // the button added below would never be tapped.
        m_payPic->setUserInteractionEnabled(true);
        m_payPicTap = std::make_unique<UIButton>(m_payPic->bounds());
        m_payPicTap->setIdentifier("PLSuUserVC.payPicTap");
        m_payPicTap->setTouchUpInside([this](UIButton&) { goToWebVc(); });
        m_payPic->addSubview(m_payPicTap.get());
    }
    loadData();
}

// Hides the navigation bar, since the page draws its own header; viewWillDisappear() brings it
// back for the screens pushed from here.
void PLSuUserVC::viewWillAppear(bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (UINavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, true);
    // The first appearance follows the load of viewDidLoad: only later ones reload.
    if (!m_isFirst) {
        // The flag starts false and turns true on the first appearance, so it reads as "has
        // appeared". Trace: first appearance, false, set and return; second appearance, true,
        // reload. Coming back from a pushed screen therefore refreshes the balances.
        m_isFirst = true;
        return;
    }
    loadData();
}

void PLSuUserVC::viewWillDisappear(bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (UINavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
}

void PLSuUserVC::viewWillLayoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The scene is a page's column (UIPageLayout): on a wider screen it
    // stands in the middle under a header across the whole width, and the
    // areas beside it scroll it (scrollStandIn()). The scroll view
    // takes the page's height, above the tab bar, so that the content
    // reaches logout on any screen.
    const CGRect box = view()->bounds();
    if (m_scrollView)
        m_scrollView->setFrame(UIPageLayout::column(box));
    // The header picture alone takes the full width; the rest stays in the column.
    if (m_onePic)
        UIViewExtension::setWidth(*m_onePic, box.width);
}

UIView* PLSuUserVC::scrollStandIn(CGPoint point)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView* page = viewIfLoaded();
    return page && m_scrollView ? UIPageLayout::besideColumn(*page, *m_scrollView, point) : nullptr;
}

void PLSuUserVC::viewDidLayoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Layout runs many times, but shadows, button handlers and image insets are set once. It waits
    // for the first layout pass and not viewDidLoad(). A page on the plain fallback view has no
    // scene and skips all of it.
    if (m_isLayout || !m_scene)
        return;
    m_isLayout = true;
    if (m_userView)
        UIViewExtension::setShadowWithCornerRadiusShadowRadiusShadowOffset(*m_userView, 10, 3, { 0, 2 });
    for (UIView* card : { m_couponView, m_btnsView, m_infoView, m_setView }) {
        if (card)
            UIViewExtension::setShadowWithRadius(*card, 10);
    }
    if (!m_btnsView)
        return;
    // The buttons are found by tag inside their card rather than through outlets. A tag that is
    // absent or belongs to another kind of view is skipped.
    for (int64_t tag : { boxTag, messagesTag, chatTag, bookingsTag }) {
        auto* button = dynamic_cast<UIButton*>(m_btnsView->viewWithTag(tag));
        if (!button)
            continue;
        // One handler serves all four; goToOtherVC() tells them apart by the sender's tag.
        button->setTouchUpInside([this](UIButton& sender) { goToOtherVC(sender); });
        UIButtonExtension::layoutButtonWithEdgeInsetsStyleImageTitleSpace(*button, 0, 4);
    }
}

// Does nothing while the view is not loaded.
void PLSuUserVC::toast(const std::optional<std::string>& text)
{
    if (UIView* page = viewIfLoaded())
        TSQMessage::showMessageWithSuperView(text, *page, PLSdkContext::current().runLoop());
}

void PLSuUserVC::loadData()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_home.loadData();
}

// Copies the data held by `m_home` into the outlets. It can run again at any time, so each branch
// sets both outcomes, hidden or shown, rather than relying on the state left by the last run.
void PLSuUserVC::setUpUI()
{
    if (m_iconView)
        UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(*m_iconView, m_home.userText("avatar"), placeholderImage);
    const std::string vip = m_home.userText("vippic");
    if (m_vipPic) {
        m_vipPic->setHidden(vip.empty());
        if (!vip.empty())
            UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(*m_vipPic, vip, std::string());
    }
    // The constraint follows the VIP picture: 60 with one, 5 without. Changing the constant has no
    // effect on the layout until apply().
    if (m_payPicLeft) {
        m_payPicLeft->constant = vip.empty() ? plainPayPicLeft : vipPayPicLeft;
        m_payPicLeft->apply();
    }
    if (m_payPic)
        UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(*m_payPic, m_home.userText("paypic"), std::string());
    if (m_nickL) {
        const std::string nick = m_home.userText("nicename");
        // An empty nickname shows the word for "nickname" instead of a blank line.
        m_nickL->setText(nick.empty() ? "昵称" : nick);
    }
    if (m_nameL)
        m_nameL->setText("账号：" + m_home.userText("user_login"));
    if (m_ptbL)
        m_ptbL->setText(m_home.userText("money"));
    if (m_djqL)
        m_djqL->setText(m_home.userText("djq"));
    if (m_xinL)
        m_xinL->setText(m_home.userText("starcoin"));
    // These write back the value just read, so the data stays the same; the point is their labels
    // and colours.
    setIsBang(m_home.isBang());
    setIsRz(m_home.isRz());
    if (m_couponMoneyL) {
        // The yuan sign in a heavier font than the amount.
        m_couponMoneyL->setAttributedText(getPriceAttributeFirstFont(
            "￥" + m_home.couponText("money"), UIFont::boldSystemFontOfSize(14), m_couponMoneyL->textColor()));
    }
    // A count of 3 reads "共3张".
    if (m_couponNumL)
        m_couponNumL->setText("共" + m_home.couponText("count") + "张");
    if (m_msgNumL) {
        const long long unread = m_home.unread();
        // The badge is hidden at 0 or below; with 3 unread it shows "3".
        m_msgNumL->setHidden(unread < 1);
        if (unread >= 1)
            m_msgNumL->setText(std::to_string(unread));
    }
}

// Keeps the stored state and the labels in step, so callers use this rather than changing `m_home`
// directly. When bound, the number shown is the one in the user data, which a fresh binding has to
// overwrite afterwards.
void PLSuUserVC::setIsBang(bool bound)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_home.setIsBang(bound);
    if (m_mobileTitleL)
        m_mobileTitleL->setText(bound ? "更换手机号" : "手机绑定");
    if (!m_mobileL)
        return;
    if (bound) {
        m_mobileL->setText(m_home.userText("mobile"));
        m_mobileL->setTextColor(darkGrey);
    } else {
        m_mobileL->setText(unboundText);
        m_mobileL->setTextColor(UIColorExtension::colorWithHexString("#999999"));
    }
}

// The state is stored even without the label, because goToRz() decides by it.
void PLSuUserVC::setIsRz(bool verified)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_home.setIsRz(verified);
    if (!m_rzL)
        return;
    m_rzL->setText(verified ? "已认证" : "未认证");
    m_rzL->setTextColor(verified ? darkGrey : UIColorExtension::colorWithHexString("#999999"));
}

// The count is changed first and then read back for the badge, with the same rule as in setUpUI():
// hidden below 1.
void PLSuUserVC::messageRead()
{
    m_home.messageRead();
    if (!m_msgNumL)
        return;
    const long long unread = m_home.unread();
    m_msgNumL->setHidden(unread < 1);
    if (unread >= 1)
        m_msgNumL->setText(std::to_string(unread));
}

// Without a navigation container the screen is simply released.
void PLSuUserVC::push(std::shared_ptr<UIViewController> screen)
{
    if (UINavigationController* navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}

void PLSuUserVC::goBack()
{
    VOREL_ASSERT_MAIN_THREAD();
    UINavigationController* navigation = navigationController();
    if (!navigation)
        return;
    // The page may go with the container: nothing after this touches it.
    navigation->dismissViewController(true, [] {
        if (!ShareVale::sharedInstance().isHideSuspend())
            TSQHelperBtn::show();
    });
}

// Reached from the page's own button and from the sub-account screen's callback.
void PLSuUserVC::doLogout()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_home.logout();
}

// Copies the bare account name, without the prefix that setUpUI() puts before it on the label. The
// message comes after `copyToastDelay`, and the page may be gone by then, so the timer holds it
// weakly.
void PLSuUserVC::doCopy()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIPasteboard::generalPasteboard().setString(m_home.userText("user_login"));
    m_copyTimer = PLSdkContext::current().runLoop().scheduleTimer(copyToastDelay, 0, [weak = m_weakFactory.weakPtr()] {
        if (PLSuUserVC* page = weak.get())
            page->toast(std::string("账号复制成功"));
    });
}

void PLSuUserVC::doAutoLoginBtnClick(UIButton& button)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Flipped first, so that the value stored below is the new state.
    button.setSelected(!button.isSelected());
    m_home.setAutoLogin(button.isSelected());
}

// The two directions differ: switching on takes effect at once, switching off asks first and
// changes nothing until the player confirms.
void PLSuUserVC::doShowOrHideSuspenBtn(UIButton& button)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!button.isSelected()) {
        // Only the switch: a helper button switched off stays hidden until the game starts again.
        button.setSelected(true);
        return;
    }
    auto alert
        = std::make_shared<UIAlertController>("温馨提示", "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗");
    // The action keeps a plain pointer to the button, so it needs a check of its own besides the
    // page's.
    const WeakPtr<UIView> buttonAlive = button.weakPtr();
    UIButton* sender = &button;
    alert->addAction({ "确定", UIAlertAction::Style::Default, [weak = m_weakFactory.weakPtr(), buttonAlive, sender] {
                          PLSuUserVC* page = weak.get();
                          if (!page || !buttonAlive)
                              return;
                          sender->setSelected(false);
                          page->m_home.hideHelper();
                      } });
    alert->addAction({ "取消", UIAlertAction::Style::Cancel, nullptr });
    UIAlertPresenters::defaultPresenter().presentAlert(alert, true);
}

// Opened both by the tap button over the pay picture and by the layout's action.
void PLSuUserVC::goToWebVc()
{
    VOREL_ASSERT_MAIN_THREAD();
    auto page = std::make_shared<PLSuWebVC>();
    page->setName("用户头衔等级说明");
    page->setUrl(m_home.titleLevelsAddress());
    page->setIsShowSuperVc(true);
    push(std::move(page));
}

// The tag picks the target. `default` serves `bookingsTag` and any other tag, so a new button
// needs its own case or it opens the order list.
void PLSuUserVC::goToOtherVC(UIButton& sender)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (sender.tag()) {
    case boxTag:
        openGameBoxPage("PLSuUserVC");
        return;
    case messagesTag: {
        auto messages = std::make_shared<PLUserMsgVC>();
        // Each report lowers the badge here without fetching the page's data again.
        messages->setRefreshBlock([weak = m_weakFactory.weakPtr()] {
            if (PLSuUserVC* page = weak.get())
                page->messageRead();
        });
        push(std::move(messages));
        return;
    }
    case chatTag: {
        auto page = std::make_shared<PLSuWebVC>();
        page->setName("智能客服");
        page->setUrl(m_home.chatAddress());
        page->setIsShowSuperVc(true);
        push(std::move(page));
        return;
    }
    default:
        push(std::make_shared<PLSuOrderVC>());
        return;
    }
}

void PLSuUserVC::goToCouponVc()
{
    VOREL_ASSERT_MAIN_THREAD();
    push(std::make_shared<PLSuCouponVC>());
}

// The bill screen does not open the shop itself; it calls back, and this page pushes the shop on
// the same navigation container.
void PLSuUserVC::goToPtbVc()
{
    VOREL_ASSERT_MAIN_THREAD();
    auto bills = std::make_shared<PLSuBillVC>();
    bills->setIsPtb(true);
    bills->setRechargeBlock([weak = m_weakFactory.weakPtr()] {
        if (PLSuUserVC* page = weak.get())
            page->goToRechargeVc();
    });
    push(std::move(bills));
}

void PLSuUserVC::goToRechargeVc()
{
    VOREL_ASSERT_MAIN_THREAD();
    auto shop = std::make_shared<PLSuPtbVC>();
    shop->setDataDic(m_home.user());
    // The new balance goes straight to the label. The copy in `m_home` is not touched here, so the
    // next setUpUI() shows whatever the data holds then.
    shop->setDoRefreshBlock([weak = m_weakFactory.weakPtr()](const std::string& balance) {
        PLSuUserVC* page = weak.get();
        if (page && page->m_ptbL)
            page->m_ptbL->setText(balance);
    });
    push(std::move(shop));
}

void PLSuUserVC::goToBillVc()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The plain form, with neither `isPtb` nor `isStars` set; goToPtbVc() and goToStarsVc() use
    // the same screen with one of them.
    push(std::make_shared<PLSuBillVC>());
}

void PLSuUserVC::goToStarsVc()
{
    VOREL_ASSERT_MAIN_THREAD();
    auto bills = std::make_shared<PLSuBillVC>();
    bills->setIsStars(true);
    push(std::move(bills));
}

void PLSuUserVC::goToSubNameVC()
{
    VOREL_ASSERT_MAIN_THREAD();
    auto subNames = std::make_shared<PLSuSubNameVC>();
    // Set before the push, because the screen reads its icon address once, when its view loads.
    subNames->setIconUrl(m_home.userText("avatar"));
    subNames->setLogoutBlock([weak = m_weakFactory.weakPtr()] {
        if (PLSuUserVC* page = weak.get())
            page->doLogout();
    });
    push(std::move(subNames));
}

// One dimming layer, black at 20 percent, made on first use and shared by the dialogs that
// showInCover() puts up.
UIView& PLSuUserVC::coverView()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_coverView) {
        m_coverView = std::make_unique<UIView>(view()->bounds());
        m_coverView->setIdentifier("PLSuUserVC.cover");
        m_coverView->setBackgroundColor({ 0, 0, 0, 0.2f });
    }
    return *m_coverView;
}

// The page may have changed size since the cover was made, so its frame is set first and the
// centre is taken from it: a cover of 390 by 800 puts the dialog at (195, 400). Adding the cover
// again brings it above the cards. The dialog stays owned by the page, which detaches it on
// destruction.
void PLSuUserVC::showInCover(UIView& dialog)
{
    UIView& cover = coverView();
    cover.setFrame(view()->bounds());
    cover.addSubview(&dialog);
    dialog.setCenter({ cover.bounds().width / 2, cover.bounds().height / 2 });
    view()->addSubview(&cover);
}

// Built on first use and kept. If the layout cannot be loaded it returns null and stores nothing,
// so the next call tries again; the other dialog getters work the same way.
PLSuBangView* PLSuUserVC::bangView()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_bangView) {
        std::string error;
        m_bangView = PLSuBangView::viewFromXib(error);
        if (!m_bangView)
            return nullptr;
        m_bangView->setIsShowCover(true);
        m_bangView->setBackBlock([weak = m_weakFactory.weakPtr()](const std::string& maskedPhone) {
            PLSuUserVC* page = weak.get();
            if (!page)
                return;
            page->toast(std::string("绑定成功"));
            // Order matters: setIsBang() writes the number from the user data, which may still be
            // without the new phone, and the masked number just bound then replaces it.
            page->setIsBang(true);
            if (page->m_mobileL)
                page->m_mobileL->setText(maskedPhone);
        });
    }
    return m_bangView.get();
}

PLSuJieView* PLSuUserVC::jieView()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_jieView) {
        std::string error;
        m_jieView = PLSuJieView::viewFromXib(error);
        if (!m_jieView)
            return nullptr;
        m_jieView->setIsShowCover(true);
        m_jieView->setBackBlock([weak = m_weakFactory.weakPtr()] {
            PLSuUserVC* page = weak.get();
            if (!page)
                return;
            page->toast(std::string("解绑成功"));
            // From here the label shows the unbound text, showBangView() offers binding again and
            // showForgetView() asks for a phone first.
            page->setIsBang(false);
        });
    }
    return m_jieView.get();
}

// No result callback is set: nothing on this page changes with its outcome.
PLSuForgetView* PLSuUserVC::forgetView()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_forgetView) {
        std::string error;
        m_forgetView = PLSuForgetView::viewFromXib(error);
        if (!m_forgetView)
            return nullptr;
        m_forgetView->setIsShowCover(true);
    }
    return m_forgetView.get();
}

// Besides its result the dialog reports two links, and both open in the web card laid over the
// dialog instead of on a pushed screen.
PLLoginRzView* PLSuUserVC::rzView()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_rzView) {
        std::string error;
        m_rzView = PLLoginRzView::viewFromXib(error);
        if (!m_rzView)
            return nullptr;
        m_rzView->setIsShowCover(true);
        m_rzView->setRzBlock([weak = m_weakFactory.weakPtr()] {
            PLSuUserVC* page = weak.get();
            if (!page)
                return;
            page->toast(std::string("认证成功"));
            page->setIsRz(true);
        });
        m_rzView->setGoToDetail([weak = m_weakFactory.weakPtr()] {
            if (PLSuUserVC* page = weak.get())
                page->showWebInRz("防沉迷系统详情", page->m_home.realNameDetailsAddress(), false);
        });
        m_rzView->setGoToReceive([weak = m_weakFactory.weakPtr()](const std::string& address) {
            if (PLSuUserVC* page = weak.get())
                page->showWebInRz("实名奖励领取", address, true);
        });
    }
    return m_rzView.get();
}

// Made on first use and shared by both links of the real-name dialog; null if its layout cannot be
// loaded.
PLLoginWebView* PLSuUserVC::webView()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_webView) {
        std::string error;
        m_webView = PLLoginWebView::viewFromXib(error);
    }
    return m_webView.get();
}

// The card is reused, so name, button and address are all set on each call, or the last page's
// values would remain. It takes the dialog's bounds and therefore covers it exactly; without the
// dialog there is nowhere to put it.
void PLSuUserVC::showWebInRz(const std::string& name, const std::string& url, bool isShowMore)
{
    PLLoginWebView* card = webView();
    if (!card || !m_rzView)
        return;
    card->setName(name);
    card->setIsShowMore(isShowMore);
    card->setUrl(url);
    card->setFrame(m_rzView->bounds());
    m_rzView->addSubview(card);
}

// One row of the page serves both ways: a bound account gets the unbinding dialog, an unbound one
// the binding dialog.
void PLSuUserVC::showBangView()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView* dialog = m_home.isBang() ? static_cast<UIView*>(jieView()) : static_cast<UIView*>(bangView());
    if (dialog)
        showInCover(*dialog);
}

void PLSuUserVC::goToRz()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Verification is done once; a verified account gets no dialog.
    if (m_home.isRz())
        return;
    if (PLLoginRzView* dialog = rzView())
        showInCover(*dialog);
}

void PLSuUserVC::showForgetView()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Decides by the text on the label, not by `m_home`. A phone bound a moment ago passes, since
    // the binding callback has already written its masked number there. A page without the label
    // is treated as unbound.
    if (!m_mobileL || m_mobileL->text() == unboundText) {
        toast(std::string("请先绑定手机号"));
        return;
    }
    if (PLSuForgetView* dialog = forgetView())
        showInCover(*dialog);
}

const UILayoutConnectionTable& PLSuUserVC::layoutConnections() const
{
    VOREL_ASSERT_MAIN_THREAD();
    using VC = PLSuUserVC;
    // Three lists: outlets, actions and constraints. Action names ending in ":" go to methods that
    // take the button as sender, the others to methods without arguments. The table holds member
    // pointers only, so one static copy serves every page.
    static const UILayoutConnections<VC> table {
        { { "scrollView", &VC::m_scrollView }, { "onePic", &VC::m_onePic }, { "twoPic", &VC::m_twoPic },
            { "iconView", &VC::m_iconView }, { "vipPic", &VC::m_vipPic }, { "payPic", &VC::m_payPic },
            { "userView", &VC::m_userView }, { "couponView", &VC::m_couponView }, { "btnsView", &VC::m_btnsView },
            { "infoView", &VC::m_infoView }, { "setView", &VC::m_setView }, { "nickL", &VC::m_nickL },
            { "nameL", &VC::m_nameL }, { "ptbL", &VC::m_ptbL }, { "djqL", &VC::m_djqL }, { "xinL", &VC::m_xinL },
            { "couponMoneyL", &VC::m_couponMoneyL }, { "couponNumL", &VC::m_couponNumL }, { "msgNumL", &VC::m_msgNumL },
            { "mobileTitleL", &VC::m_mobileTitleL }, { "mobileL", &VC::m_mobileL }, { "rzL", &VC::m_rzL },
            { "versionL", &VC::m_versionL }, { "suspendStatusBtn", &VC::m_suspendStatusBtn },
            { "autoLoginBtn", &VC::m_autoLoginBtn } },
        { { "goBack", &VC::goBack }, { "doLogout", &VC::doLogout }, { "doCopy", &VC::doCopy },
            { "goToWebVc", &VC::goToWebVc }, { "goToCouponVc", &VC::goToCouponVc }, { "goToPtbVc", &VC::goToPtbVc },
            { "goToBillVc", &VC::goToBillVc }, { "goToStarsVc", &VC::goToStarsVc },
            { "goToSubNameVC", &VC::goToSubNameVC }, { "showBangView", &VC::showBangView }, { "goToRz", &VC::goToRz },
            { "showForgetView", &VC::showForgetView }, { "doAutoLoginBtnClick:", &VC::doAutoLoginBtnClick },
            { "doShowOrHideSuspenBtn:", &VC::doShowOrHideSuspenBtn }, { "goToOtherVC:", &VC::goToOtherVC },
            { "goToRechargeVc", &VC::goToRechargeVc } },
        { { "payPicLeft", &VC::m_payPicLeft } }
    };
    return table;
}

} // namespace vorel

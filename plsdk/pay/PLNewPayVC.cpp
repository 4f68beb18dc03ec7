/*
 * Puts one order on screen and turns taps into calls on a shared PLPayOrder, which reports back
 * through the observer methods. The static loader checks the amount, wraps the screen in a
 * PLBaseNav and registers it in per-run state. Loading the view connects the outlets and asks for
 * the pay ways, whose answer sets the row heights and the first selection. Paying then leads to a
 * web page, a failure toast or an immediate close, and a change of result raises a notice over the
 * window. Closing goes through popAction(), where m_closed lets the work run once.
 */
#include "plsdk/pay/PLNewPayVC.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewClassRegistry.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLBaseResponse.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/TSQWindowManager.h"
#include "plsdk/pay/PLCouponsVC.h"
#include "plsdk/pay/PLWebPayVC.h"
#include "plsdk/pay/PayScreen.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

constexpr const char* badAmountMessage = "金额格式异常";
// The height of an offered row; a way that is not offered gets 0 instead, which hides its row.
constexpr float rowHeight = 50;

// The ways to pay in the order of their rows: the row's icon button outlet
// and the constraint outlet of its height.
constexpr struct {
    // The names go to the layout table as they stand, so they must match the outlets in the scene.
    // An entry's index here is also its index in m_rows.
    uint64_t style;
    const char* icon;
    const char* height;
} payWays[] = { { PLNewPayVC::PayStyleAlipay, "alipayIconBtn", "alipayViewH" },
    { PLNewPayVC::PayStyleWx, "wxIconBtn", "wxViewH" }, { PLNewPayVC::PayStylePtb, "ptbIconBtn", "ptbViewH" },
    { PLNewPayVC::PayStyleDjq, "djqIconBtn", "djqViewH" },
    { PLNewPayVC::PayStyleGFAlipay, "GFAlipayIconBtn", "GFAlipayViewH" },
    { PLNewPayVC::PayStyleGFWx, "GFWxIconBtn", "GFWxViewH" }, { PLNewPayVC::PayStyleStars, "xinIconBtn", "xinViewH" } };

// The pay centre that is up in this SDK run, if any.
struct OpenPayCentre {
    // Not owned. popAction() or the destructor sets it back to null, and that is what lets the
    // next order in.
    PLNewPayVC* screen { nullptr };
};

// Returns a reference so that callers can assign through it. It needs a current SDK context, so
// code that may run after the SDK stopped asks PLSdkContext::isStarted() first.
PLNewPayVC*& openPayCentre()
{
    return PLSdkContext::current().runState<OpenPayCentre>().screen;
}

} // namespace

const PLNewPayVC::Order& PLNewPayVC::order()
{
    VOREL_ASSERT_MAIN_THREAD();
    return PLPayOrder::current().fields();
}

PLNewPayVC* PLNewPayVC::openScreen()
{
    VOREL_ASSERT_MAIN_THREAD();
    return openPayCentre();
}

void PLNewPayVC::loadToPayVCWithroleidServiceIDAliPayMoneyCpExtendProductNameProductDescSuccessFaild(
    const std::string& roleId, const std::string& serverId, const std::string& amount, const std::string& cpExtend,
    const std::string& productName, const std::string& productDesc, Success success, Failure failure)
{
    VOREL_ASSERT_MAIN_THREAD();
    // One order at a time: the open order keeps its state and callbacks, so
    // its result never answers this one.
    if (openPayCentre()) {
        log(LogLevel::Warning, "PLNewPayVC: an order arrived while another is being paid");
        // The shared order is not touched here: the refusal goes straight to the callback of the
        // refused request, which may be null.
        if (failure)
            failure(PLPayOrder::busyMessage, "1", amount);
        return;
    }
    PLPayOrder& order = PLPayOrder::current();
    // From here on the callbacks belong to the order. `success` and `failure` are moved from, so
    // the early exits below must answer through answerFailure().
    order.begin({ roleId, serverId, amount, amount, amount, cpExtend, productName, productDesc, std::nullopt,
        std::move(success), std::move(failure) });
    // begin() has to come first, because the check reads the order's own amount. "1.234", with its
    // three decimal places, ends here.
    if (!order.hasValidAmount()) {
        TSQMessage::showMessage(badAmountMessage);
        // The game learns that this order ended.
        order.answerFailure(badAmountMessage, "1");
        return;
    }
    // Over the top window, as the user centre, and over whatever SDK screen
    // is up already, so that the pay centre shows.
    UIViewController* root = TSQWindowManager::topScreen();
    // On this path openPayCentre() is still null, so the next order is not refused as busy.
    if (!root) {
        log(LogLevel::Error, "PLNewPayVC: no screen to show the pay centre over");
        order.answerFailure(PLPayResult::failedStatus, "1");
        return;
    }
    // Hidden only after the checks, so an order that ends early leaves the button as it was.
    // popAction() shows it again unless ShareVale keeps it hidden.
    TSQHelperBtn::hide();
    auto screen = std::make_shared<PLNewPayVC>();
    // Registered before the presentation, so an order that arrives while the screen is coming up
    // is already refused.
    openPayCentre() = screen.get();
    root->presentViewController(std::make_shared<PLBaseNav>(screen), true);
}

// Takes the run's current order, whose fields the loader has filled by then, and becomes its
// observer.
PLNewPayVC::PLNewPayVC()
    : m_order(PLPayOrder::currentShared())
{
    // The size of m_rows is fixed in the header, so an eighth pay way does not build until that
    // array grows too.
    static_assert(std::size(payWays) == std::extent_v<decltype(m_rows)>);
    // The button and constraint pointers start as null and are filled when the layout connects
    // them, hence the checks before they are used.
    for (size_t i = 0; i < std::size(m_rows); ++i)
        m_rows[i] = { payWays[i].style, payWays[i].icon, payWays[i].height };
    m_order->setObserver(this);
}

PLNewPayVC::~PLNewPayVC()
{
    // A screen that went without closing leaves its order: an order request
    // under way answers the game alone.
    if (!m_closed) {
        // After popAction() the order was already told through close(), so detach() is only for a
        // screen that never closed.
        m_order->detach(*this);
        // The SDK may have been started anew and another screen registered, so the pointer is
        // cleared only while it is still this one.
        if (PLSdkContext::isStarted() && openPayCentre() == this)
            openPayCentre() = nullptr;
    }
    // The cover hangs on a window and not in this screen's view, so it has to be taken off
    // separately.
    if (m_coverView)
        m_coverView->removeFromSuperview();
}

void PLNewPayVC::loadView()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIViewClassRegistry& registry = UIViewClassRegistry::shared();
    // Registered before loadPayScene(), so that the scene can create the class by name. The
    // registry is shared, and a later screen finds the class already there.
    if (!registry.hasClass("UIScrollView"))
        registry.registerClass("UIScrollView", [] { return std::make_unique<UIScrollView>(); });
    m_layout = loadPayScene(*this, storyboardName, sceneIdentifier, this);
}

void PLNewPayVC::viewDidLoad()
{
    VOREL_ASSERT_MAIN_THREAD();
    PLBaseVC::viewDidLoad();
    const CGRect screen = UIScreen::mainScreen().bounds();
    const bool sideways = screen.width > screen.height;
    // Bounds of 844 by 390 with a bottom inset of 21 give 30; the same bounds with no inset, or an
    // upright 390 by 844, give 15.
    const float left = sideways && UIApplication::sharedApplication().windowSafeAreaInsets().bottom > 0 ? 30 : 15;
    if (m_infoLeft)
        m_infoLeft->constant = left;
    if (m_typeLeft)
        m_typeLeft->constant = left;
    if (m_layout)
        m_layout->applyConstraints();
    if (m_scrollView) {
        // The order's blocks scroll: they go in the scroll view's content.
        const std::vector<UIView*> blocks(m_scrollView->subviews().begin(), m_scrollView->subviews().end());
        // Walks a copy of the list, because addSubview() takes a block out of its old parent and
        // would change the list under the loop. The content view is skipped, as it cannot go into
        // itself.
        for (UIView* block : blocks) {
            if (block != &m_scrollView->contentView())
                m_scrollView->contentView().addSubview(block);
        }
    }
    for (Row& row : m_rows) {
        // The dot belongs to the selected state, so marking a row later takes only setSelected().
        if (row.iconBtn)
            row.iconBtn->setTitleForState("●", UIControlStateSelected);
    }
    SetBarTitleViewWithTitleImage("充值中心", PLSDKResources::sdkImageNamed("pli_pay_titleIcon"));
    // A default discount stands in until the pay ways arrive; payWaysDidLoad() calls initUI()
    // again to refresh the labels.
    m_order->applyDiscount(PLDiscount());
    initUI();
    loadPayWays();
}

void PLNewPayVC::viewDidLayoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The scroll view fills the screen whatever its size; the order scrolls
    // in it down to the pay button.
    if (!m_scrollView || !view())
        return;
    const CGRect bounds = view()->bounds();
    if (m_scrollView->frame() != bounds)
        m_scrollView->setFrame(bounds);
    // A button at y 520 with height 44 gives a content height of 520 + 44 + 20 = 584, which leaves
    // a margin of 20 below it.
    if (m_payBtn)
        m_scrollView->setContentSize({ bounds.width, m_payBtn->frame().y + m_payBtn->frame().height + 20 });
}

// Writes the amounts that do not depend on the chosen style. showAmountOfStyle() later overwrites
// two of these labels.
void PLNewPayVC::initUI()
{
    if (m_productNameL)
        m_productNameL->setText(m_order->fields().productName);
    if (m_realMoneyL)
        m_realMoneyL->setText(m_order->realAmountText());
    if (m_discountL)
        m_discountL->setText(m_order->discountText());
    if (m_moneyL) {
        AttributedText struck;
        struck.append(m_order->amountText(), m_moneyL->textColor(), true);
        m_moneyL->setAttributedText(std::move(struck));
    }
}

// The overlay goes up before the request, so that it is there to be hidden however soon the answer
// comes. Each of the three outcomes below takes it down, and so does popAction() if the player
// leaves first.
void PLNewPayVC::loadPayWays()
{
    m_progress.show(*this);
    m_order->loadPayWays();
}

void PLNewPayVC::payWaysDidLoad(const PLPayWays& ways)
{
    m_progress.hide();
    // A balance's position decides its label, while its row is found by the style it carries. The
    // references point into `ways`, so the table must not outlive this call.
    const struct {
        UILabel* label;
        const PLPayWays::Balance& balance;
    } balances[] = { { m_remainPtbL, ways.balances[0] }, { m_remainDjqL, ways.balances[1] },
        { m_remainXinL, ways.balances[2] } };
    for (const auto& [label, balance] : balances) {
        // A balance without text is unknown, and its button is disabled so that the player cannot
        // pick it.
        if (Row* row = rowOfStyle(balance.style); row && row->iconBtn)
            row->iconBtn->setEnabled(balance.text.has_value());
        if (label)
            label->setText(PLPayWays::balanceLine(balance));
    }
    for (Row& row : m_rows) {
        if (row.heightConstraint)
            row.heightConstraint->constant = ways.offers(row.style) ? rowHeight : 0;
    }
    if (m_layout)
        m_layout->applyConstraints();
    // Must run before setPayStyle(), which writes the amounts of the first style over the general
    // ones.
    initUI();
    setPayStyle(ways.firstSelected);
}

// Unlike payWaysDidFail(), a refusal selects no style and leaves the rows as they are.
void PLNewPayVC::payWaysWereRefused(const std::optional<std::string>& message)
{
    m_progress.hide();
    showPayToast(*this, message);
}

void PLNewPayVC::payWaysDidFail()
{
    m_progress.hide();
    // The rows keep the heights they had; choosing Alipay still gives the order a style to pay
    // with.
    setPayStyle(PayStyleAlipay);
}

// Searches by value, since style numbers are not indexes into m_rows. Null means that no row has
// the style.
PLNewPayVC::Row* PLNewPayVC::rowOfStyle(uint64_t style)
{
    for (Row& row : m_rows) {
        if (row.style == style)
            return &row;
    }
    return nullptr;
}

// Null both for a style without a row and for a row whose button the scene did not connect.
UIButton* PLNewPayVC::iconBtnOfStyle(uint64_t style) const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const Row& row : m_rows) {
        if (row.style == style)
            return row.iconBtn;
    }
    return nullptr;
}

const UILayoutConstraint* PLNewPayVC::rowHeightOfStyle(uint64_t style) const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const Row& row : m_rows) {
        if (row.style == style)
            return row.heightConstraint;
    }
    return nullptr;
}

void PLNewPayVC::selectRow(uint64_t style, const char* logLine)
{
    log(LogLevel::Info, "%s", logLine);
    // Asks the order and not the button's enabled state, because the actions that lead here are
    // public and can be called without a tap.
    if (!m_order->canChoose(style)) {
        log(LogLevel::Warning, "PLNewPayVC: %s has no known balance and cannot be chosen", logLine);
        return;
    }
    setPayStyle(style);
}

void PLNewPayVC::setPayStyle(uint64_t style)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The order takes the style even when no row has it; only the mark and the amounts need a row.
    m_order->setPayStyle(style);
    if (Row* row = rowOfStyle(style))
        setPayViewWithPayStyleCurrentBtn(style, row->iconBtn);
}

void PLNewPayVC::setPayViewWithPayStyleCurrentBtn(uint64_t style, UIButton* currentBtn)
{
    // Choosing the selected row again changes nothing, the labels included.
    if (currentBtn == m_selectedIconBtn)
        return;
    showAmountOfStyle(style);
    // The old mark goes before the new one is set, so at most one row is marked.
    if (m_selectedIconBtn)
        m_selectedIconBtn->setSelected(false);
    if (currentBtn)
        currentBtn->setSelected(true);
    m_selectedIconBtn = currentBtn;
}

void PLNewPayVC::showAmountOfStyle(uint64_t style)
{
    if (!m_realMoneyL || !m_discountL)
        return;
    m_realMoneyL->setText(m_order->amountTextOfStyle(style));
    m_discountL->setText(m_order->discountTextOfStyle(style));
}

void PLNewPayVC::goToCoupons()
{
    VOREL_ASSERT_MAIN_THREAD();
    auto picker = std::make_shared<PLCouponsVC>();
    picker->setMoney(m_order->fields().amount);
    // The picker can answer after this screen is gone or has closed: the weak pointer covers the
    // first case, m_closed the second.
    picker->setCouponsBlock([weak = m_weakFactory.weakPtr()](const PLCouponsModel& coupon) {
        if (PLNewPayVC* screen = weak.get(); screen && !screen->m_closed)
            screen->chooseCoupon(coupon);
    });
    presentViewController(std::move(picker), true);
}

void PLNewPayVC::chooseCoupon(const PLCouponsModel& coupon)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_order->chooseCoupon(coupon))
        return;
    // Joins the coupon's texts unchanged: "100" and "10" give "满100减10".
    if (m_couponsBtn)
        m_couponsBtn->setTitle("满" + coupon.pay_money + "减" + coupon.coupon_money);
    // The amount depends on the style as well as the coupon, so it is worked out again for the
    // style selected now.
    if (m_realMoneyL)
        m_realMoneyL->setText(m_order->amountTextOfStyle(m_order->payStyle()));
}

void PLNewPayVC::doPay()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The outcome does not come back from this call but through the observer methods below.
    m_order->pay();
}

void PLNewPayVC::payRequestWillStart()
{
    // Stays disabled until the request fails or the player leaves the web page, so a second tap
    // cannot start another request.
    if (m_payBtn)
        m_payBtn->setEnabled(false);
}

void PLNewPayVC::payRequestDidFail(const std::string& message)
{
    showPayToast(*this, message);
    if (m_payBtn)
        m_payBtn->setEnabled(true);
}

void PLNewPayVC::webPayPageIsReady(const std::string& url, const std::string& title, bool isGFWXH5)
{
    UINavigationController* navigation = navigationController();
    if (!navigation) {
        log(LogLevel::Error, "PLNewPayVC: no container to show the web pay page in");
        // Reported to the order rather than shown here, so that the order knows its page never
        // opened.
        m_order->pageOrderDidFail(platformServerErrorMessage);
        return;
    }
    auto page = std::make_shared<PLWebPayVC>();
    page->setUrl(url);
    page->setIsGFWXH5(isGFWXH5);
    page->setTitle(title);
    page->setWebViewCallBack([weak = m_weakFactory.weakPtr()](const PLWebPayVC& left) {
        if (PLNewPayVC* screen = weak.get(); screen && !screen->m_closed)
            screen->webPayDidReturn(left);
    });
    // Taken before the move below empties `page`.
    m_webPayPage = page.get();
    navigation->pushViewController(std::move(page), true);
}

void PLNewPayVC::balanceOrderDidSucceed()
{
    // A balance order has no web page to come back from, so the screen closes at once without a
    // notice.
    popAction();
}

void PLNewPayVC::webPayDidReturn(const PLWebPayVC& page)
{
    // A page already popped may still hear the application come back.
    if (&page != m_webPayPage)
        return;
    // Cleared first, so a second report from the same page stops at the check above.
    m_webPayPage = nullptr;
    if (m_payBtn)
        m_payBtn->setEnabled(true);
    // The player may have gone back already. Popping without this check could remove another
    // screen than the page.
    if (UINavigationController* navigation = navigationController();
        navigation && navigation->topViewController() == &page)
        navigation->popViewController(true);
    // Told last, when the page is out of the way, because the order's answer can bring up the
    // notice.
    m_order->webPayDidReturn();
}

// The notice keeps the error and status and hands them back when a button is tapped, so both must
// be renewed with each result.
void PLNewPayVC::payResultDidChange(const PLPayResult& result)
{
    showNotice();
    if (!m_noticeView)
        return;
    m_noticeView->setPayError(result.error);
    m_noticeView->setPayStatus(result.status);
    if (m_noticeView->statusL())
        m_noticeView->statusL()->setText(result.line());
}

// Builds the notice and its cover once, then places them anew on each call, which also lets the
// buttons answer again.
void PLNewPayVC::showNotice()
{
    if (!view())
        return;
    if (!m_noticeView) {
        m_noticeView = PLPayNoticeView::viewFromXib();
        if (!m_noticeView)
            return;
        // The screen owns the notice, so its blocks hold the screen weakly; a strong reference
        // would keep both alive.
        m_noticeView->setGoToGameBlock(
            [weak = m_weakFactory.weakPtr()](const std::optional<PLPayError>& error, const std::string& status) {
                if (PLNewPayVC* screen = weak.get())
                    screen->noticeDidAnswer(error, status);
            });
        // The second button also takes the player to the game box's page.
        m_noticeView->setGoToApplyBlock(
            [weak = m_weakFactory.weakPtr()](const std::optional<PLPayError>& error, const std::string& status) {
                // The page opens only for the tap that answered. That call may end the screen, so
                // `screen` is not used after it.
                if (PLNewPayVC* screen = weak.get(); screen && screen->noticeDidAnswer(error, status))
                    openGameBoxPage("PLNewPayVC");
            });
    }
    if (!m_coverView) {
        m_coverView = std::make_unique<UIView>();
        m_coverView->setBackgroundColor(UIColor { 0, 0, 0, 0.2f });
        // In the middle of the cover at any size the window takes.
        m_noticeView->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin
            | UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    }
    // The cover dims the whole window it goes on (on a phone, this screen's
    // view is the whole screen), and the notice stands in its middle.
    if (UIWindow* top = TSQWindowManager::topWindow())
        TSQWindowManager::addCover(*m_coverView, *top);
    // Read after addCover(), since the notice is centred in the cover's size on the window. Bounds
    // of 390 by 844 and a notice of 270 by 180 put it at x 60, y 332.
    const CGRect bounds = m_coverView->bounds();
    const CGRect notice = m_noticeView->frame();
    m_noticeView->setFrame(
        { (bounds.width - notice.width) / 2, (bounds.height - notice.height) / 2, notice.width, notice.height });
    m_coverView->addSubview(m_noticeView.get());
    m_noticeAnswered = false;
}

bool PLNewPayVC::noticeDidAnswer(const std::optional<PLPayError>& error, const std::string& status)
{
    if (m_noticeAnswered)
        return false;
    m_noticeAnswered = true;
    // Polling stops first, so no later result brings the notice back while the screen closes.
    m_order->pause();
    if (m_coverView)
        m_coverView->removeFromSuperview();
    // The order outlives this screen: it answers after the screen closed.
    const std::shared_ptr<PLPayOrder> order = m_order;
    popAction();
    // openPayCentre() was cleared while closing, so a game that starts its next order from this
    // callback is not refused as busy.
    order->answer(error, status);
    return true;
}

void PLNewPayVC::popAction()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The back button, an answered notice and a balance success can each lead here; whichever
    // comes second does nothing.
    if (m_closed)
        return;
    m_closed = true;
    m_webPayPage = nullptr;
    m_order->close();
    m_progress.hide();
    // The screen may have outlived the SDK's run it was opened in.
    if (PLSdkContext::isStarted()) {
        if (!ShareVale::sharedInstance().isHideSuspend())
            TSQHelperBtn::show();
        if (openPayCentre() == this)
            openPayCentre() = nullptr;
    }
    // The base class removes the screen last, once the order and the shared state have let go of
    // it.
    PLBaseVC::popAction();
}

const UILayoutConnectionTable& PLNewPayVC::layoutConnections() const
{
    using VC = PLNewPayVC;
    using Table = UILayoutConnections<VC>;
    // Built on the first call and shared by all screens, which works because each slot receives
    // its screen as an argument.
    static const Table table = [] {
        std::vector<Table::Outlet> outlets { { "productNameL", &VC::m_productNameL }, { "moneyL", &VC::m_moneyL },
            { "realMoneyL", &VC::m_realMoneyL }, { "discountL", &VC::m_discountL }, { "remainPtbL", &VC::m_remainPtbL },
            { "remainDjqL", &VC::m_remainDjqL }, { "remainXinL", &VC::m_remainXinL },
            { "scrollView", &VC::m_scrollView }, { "payBtn", &VC::m_payBtn }, { "couponsBtn", &VC::m_couponsBtn } };
        std::vector<Table::Constraint> constraints { { "infoLeft", &VC::m_infoLeft }, { "typeLeft", &VC::m_typeLeft } };
        // Each way's row: its icon button and the height that shows or hides it.
        for (size_t i = 0; i < std::size(payWays); ++i) {
            // `i` is captured by value, as the slots run long after the loop. It fits m_rows
            // because the constructor fills that array in the same order.
            outlets.push_back(Table::Outlet::slot<UIButton>(
                payWays[i].icon, [i](VC& vc) -> UIButton*& { return vc.m_rows[i].iconBtn; }));
            constraints.push_back(
                { payWays[i].height, [i](VC& vc) -> UILayoutConstraint*& { return vc.m_rows[i].heightConstraint; } });
        }
        return Table(std::move(outlets),
            { { "doWXPay:", &VC::doWXPay }, { "doAlipay:", &VC::doAlipay }, { "doPtbPay:", &VC::doPtbPay },
                { "doDjqPay:", &VC::doDjqPay }, { "doGFAlipay:", &VC::doGFAlipay }, { "doGFWxPay:", &VC::doGFWxPay },
                { "doStarsPay:", &VC::doStarsPay }, { "doPay:", &VC::doPay }, { "goToCoupons:", &VC::goToCoupons } },
            std::move(constraints));
    }();
    return table;
}

} // namespace vorel

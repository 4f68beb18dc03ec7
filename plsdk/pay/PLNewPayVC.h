// PLNewPayVC: the pay centre, where a player pays for one game order. It
// shows the order (PLPayOrder, which does the work: the pay ways and
// balances, the exact amounts, the coupon, the order requests, the result
// poll and the answers to the game): the amount, its discounted amount, the
// offered pay styles with their balances, the web pay page and the result
// notice, whose buttons answer the game. The back button closes the screen
// without an answer of its own; an order request under way still answers
// the game once when it ends. One order is open at a time: an order that arrives
// while the screen is up is refused at once and the open one keeps its state
// and callbacks.
// Its layout is the scene "PLNewPayVC" of the SDK bundle's storyboard
// "PLNewPayVC".
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIScrollView.h"
#include "plsdk/core/PLBaseVC.h"
#include "plsdk/pay/PLCouponsModel.h"
#include "plsdk/pay/PLMoney.h"
#include "plsdk/pay/PLPayError.h"
#include "plsdk/pay/PLPayNoticeView.h"
#include "plsdk/pay/PLPayOrder.h"
#include "plsdk/pay/PLWebPayVC.h"
#include "plsdk/pay/PayScreen.h"
#include "rt2/base/WeakPtr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

class PLNewPayVC : public PLBaseVC, public UILayoutOwner, private PLPayOrder::Observer {
public:
    static constexpr const char* storyboardName = "PLNewPayVC";
    static constexpr const char* sceneIdentifier = "PLNewPayVC";
    static constexpr double pollInterval = PLPayOrder::pollInterval;
    static constexpr int pollCount = PLPayOrder::pollCount;

    using PayStyle = PLPayStyle;
    using enum PLPayStyle;
    using Success = PLPayOrder::Success;
    using Failure = PLPayOrder::Failure;
    using Order = PLPayOrder::Fields;

    // The order of the SDK's run: the one handed to the pay centre last.
    static const Order& order();

    // Opens the pay centre for an order, over the top screen
    // (TSQWindowManager::topScreen()).
    // An amount that is not a positive decimal with at most two places gets
    // the toast "金额格式异常" and answers failure ("金额格式异常", "1").
    static void loadToPayVCWithroleidServiceIDAliPayMoneyCpExtendProductNameProductDescSuccessFaild(
        const std::string& roleId, const std::string& serverId, const std::string& amount, const std::string& cpExtend,
        const std::string& productName, const std::string& productDesc, Success success, Failure failure);
    // The screen that is up now, or null.
    static PLNewPayVC* openScreen();

    PLNewPayVC();
    ~PLNewPayVC() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const { return false; }

    // "-" subtracts `money1` from `money`, "*" multiplies `money` by the
    // discount `money1` (six places), rounded down to the hundredth; the
    // shortest text. Empty, which is no amount, (logged) for an operand that
    // is no decimal.
    static std::string calculateMoneyMoney1Way(
        const std::string& money, const std::string& money1, const std::string& way)
    {
        return PLPayOrder::calculateMoneyMoney1Way(money, money1, way);
    }

    uint64_t payStyle() const { return m_order->payStyle(); }
    void setPayStyle(uint64_t style);
    uint64_t firstSelected() const { return m_order->firstSelected(); }
    const PLDiscount& discount() const { return m_order->discount(); }
    bool isAlipayTwo() const { return m_order->isAlipayTwo(); }
    bool isWxpayTwo() const { return m_order->isWxpayTwo(); }

    // Storyboard actions.
    void doWXPay() { selectRow(PayStyleWx, "微信H5"); }
    void doAlipay() { selectRow(PayStyleAlipay, "支付宝H5"); }
    void doPtbPay() { selectRow(PayStylePtb, "平台币"); }
    void doDjqPay() { selectRow(PayStyleDjq, "代金券支付"); }
    void doGFAlipay() { selectRow(PayStyleGFAlipay, "支付宝APP"); }
    void doGFWxPay() { selectRow(PayStyleGFWx, "官方微信H5"); }
    void doStarsPay() { selectRow(PayStyleStars, "星币支付"); }
    void doPay();
    void goToCoupons();
    void popAction() override;

    // A coupon chosen in the picker; one without a valid value (see
    // PLCouponsModel::value()) is refused (logged) and changes nothing.
    void chooseCoupon(const PLCouponsModel& coupon);
    // The web pay page pushed for the order being paid, until the player
    // leaves it; null otherwise.
    PLWebPayVC* webPayPage() const { return m_webPayPage; }

    void loadTimer() { m_order->loadTimer(); }
    void pause() { m_order->pause(); }
    void resume() { loadTimer(); }
    bool isPolling() const { return m_order->isPolling(); }

    UILabel* productNameL() const { return m_productNameL; }
    UILabel* moneyL() const { return m_moneyL; }
    UILabel* realMoneyL() const { return m_realMoneyL; }
    UILabel* discountL() const { return m_discountL; }
    UILabel* remainPtbL() const { return m_remainPtbL; }
    UILabel* remainDjqL() const { return m_remainDjqL; }
    UILabel* remainXinL() const { return m_remainXinL; }
    UIScrollView* scrollView() const { return m_scrollView; }
    UIButton* payBtn() const { return m_payBtn; }
    UIButton* couponsBtn() const { return m_couponsBtn; }
    UIButton* selectedIconBtn() const { return m_selectedIconBtn; }
    // The selection mark and the height constraint of a style's row.
    UIButton* iconBtnOfStyle(uint64_t style) const;
    const UILayoutConstraint* rowHeightOfStyle(uint64_t style) const;
    // The pay ways are being asked for (the progress overlay is up).
    bool isLoadingPayWays() const { return m_progress.isShown(); }
    PLPayNoticeView* noticeView() const { return m_noticeView.get(); }
    UIView* coverView() const { return m_coverView.get(); }

private:
    struct Row {
        uint64_t style;
        const char* icon;
        const char* height;
        UIButton* iconBtn { nullptr };
        UILayoutConstraint* heightConstraint { nullptr };
    };

    const UILayoutConnectionTable& layoutConnections() const override;

    Row* rowOfStyle(uint64_t style);
    void selectRow(uint64_t style, const char* logLine);
    void initUI();
    void loadPayWays();
    void setPayViewWithPayStyleCurrentBtn(uint64_t style, UIButton* currentBtn);
    void showAmountOfStyle(uint64_t style);

    // What the order tells.
    void payWaysDidLoad(const PLPayWays& ways) override;
    void payWaysWereRefused(const std::optional<std::string>& message) override;
    void payWaysDidFail() override;
    void payRequestWillStart() override;
    void payRequestDidFail(const std::string& message) override;
    void webPayPageIsReady(const std::string& url, const std::string& title, bool isGFWXH5) override;
    void payResultDidChange(const PLPayResult& result) override;
    void balanceOrderDidSucceed() override;

    // The player left the web pay page: the notice "支付中..." and the poll.
    void webPayDidReturn(const PLWebPayVC& page);
    void showNotice();
    // Returns whether this tap answered (the notice answers once a showing).
    bool noticeDidAnswer(const std::optional<PLPayError>& error, const std::string& status);

    std::unique_ptr<UILayout> m_layout;
    UIScrollView* m_scrollView { nullptr };
    UILabel* m_productNameL { nullptr };
    UILabel* m_moneyL { nullptr };
    UILabel* m_realMoneyL { nullptr };
    UILabel* m_discountL { nullptr };
    UILabel* m_remainPtbL { nullptr };
    UILabel* m_remainDjqL { nullptr };
    UILabel* m_remainXinL { nullptr };
    UIButton* m_payBtn { nullptr };
    UIButton* m_couponsBtn { nullptr };
    UIButton* m_selectedIconBtn { nullptr };
    UILayoutConstraint* m_infoLeft { nullptr };
    UILayoutConstraint* m_typeLeft { nullptr };
    Row m_rows[7];

    // Held: the screen may outlive the SDK's run, and the run's order with it.
    const std::shared_ptr<PLPayOrder> m_order;
    // Only compared, never followed: the navigation container owns the page.
    PLWebPayVC* m_webPayPage { nullptr };
    // The notice's buttons answer once for each showing.
    bool m_noticeAnswered { false };
    bool m_closed { false };

    PayProgress m_progress;
    std::unique_ptr<PLPayNoticeView> m_noticeView;
    std::unique_ptr<UIView> m_coverView;
    WeakPtrFactory<PLNewPayVC> m_weakFactory { *this };
};

} // namespace vorel

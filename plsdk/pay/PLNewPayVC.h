// PLNewPayVC: the pay centre, where a player pays for one game order. It
// asks the platform for the pay ways and balances, shows the order's amount,
// its discounted amount (exact money, PLMoney) and the offered pay styles,
// takes a coupon, sends the order in the chosen style and answers the game
// once for each attempt that ends: balance orders answer at once; web and
// Alipay-app payments end in the result notice, whose buttons answer after
// the platform confirmed the payment through the result poll (or without
// it, as a failure). The back button closes the screen without an answer.
// One order is open at a time: an order that arrives while the screen is up
// is refused at once and the open one keeps its state and callbacks.
// Its layout is the scene "PLNewPayVC" of the SDK bundle's storyboard
// "PLNewPayVC".
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIScrollView.h"
#include "plsdk/core/PLBaseVC.h"
#include "plsdk/pay/PLCouponsModel.h"
#include "plsdk/pay/PLMoney.h"
#include "plsdk/pay/PLPayAPI.h"
#include "plsdk/pay/PLPayError.h"
#include "plsdk/pay/PLPayNoticeView.h"
#include "plsdk/pay/PLWebPayVC.h"
#include "plsdk/pay/PayScreen.h"
#include "rt2/base/Json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

class PLNewPayVC : public PLBaseVC, public UILayoutOwner {
public:
    static constexpr const char* storyboardName = "PLNewPayVC";
    static constexpr const char* sceneIdentifier = "PLNewPayVC";
    // The poll after a web or app payment: a request at once and every
    // `pollInterval` seconds, `pollCount` requests at most.
    static constexpr double pollInterval = 2;
    static constexpr int pollCount = 31;

    enum PayStyle : uint64_t {
        PayStyleNone = 0,
        PayStyleWx = 1,
        PayStyleAlipay = 2,
        PayStylePtb = 3,
        PayStyleDjq = 4,
        PayStyleGFAlipay = 5,
        PayStyleGFWx = 6,
        PayStyleStars = 10,
    };

    using Success = std::function<void(const std::string& message, const std::string& amount)>;
    using Failure = std::function<void(const std::string& message, const std::string& code, const std::string& amount)>;

    // The order being paid, shared by the screen and its callbacks.
    struct Order {
        std::string roleId;
        std::string serverId;
        std::string amount;
        std::string realAmount;
        std::string amountAfterCoupon;
        std::string cpExtend;
        std::string productName;
        std::string productDesc;
        std::optional<std::string> couponId;
        Success success;
        Failure failure;
    };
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
        const std::string& money, const std::string& money1, const std::string& way);

    uint64_t payStyle() const { return m_payStyle; }
    void setPayStyle(uint64_t style);
    uint64_t firstSelected() const { return m_firstSelected; }
    const PLDiscount& discount() const { return m_discount; }
    bool isAlipayTwo() const { return m_isAlipayTwo; }
    bool isWxpayTwo() const { return m_isWxpayTwo; }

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

    void loadTimer();
    void pause();
    void resume() { loadTimer(); }
    bool isPolling() const { return m_timer != nullptr; }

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
        // A balance way whose balance came missing or malformed.
        bool unavailable { false };
    };

    const UILayoutConnectionTable& layoutConnections() const override;

    Row* rowOfStyle(uint64_t style);
    void selectRow(uint64_t style, const char* logLine);
    void initUI();
    void loadPayWays();
    void payWaysDidLoad(const JsonValue& reply);
    void payWaysDidFail();
    void setPayViewWithPayStyleCurrentBtn(uint64_t style, UIButton* currentBtn);
    void showAmountOfStyle(uint64_t style);
    std::string coinsText(const std::string& amount) const;

    using DiscountOrder = void (*)(const PLPayAPI::Value&, const PLPayAPI::Value&, const PLPayAPI::Value&,
        const PLPayAPI::Value&, const PLPayAPI::Value&, const PLPayAPI::Value&, const PLPayAPI::Value&,
        const PLPayAPI::Value&, PLPayAPI::DiscountSuccess, PLPayAPI::CodeFailure);

    // Disables the pay button for the order's request; the order.
    const Order& startPayStep();
    // `step` as an answer of a request: it runs only while this screen is open.
    template <typename Step> auto whileOpen(Step step);
    void goToPayWithTypeTitle(const std::string& type, const std::string& title);
    void goToGFWxPay();
    void goToAlipayAppPay();
    void goToPtbPay();
    void goToDjqPay();
    void goToXinPay();
    // Vouchers and star coins: the amount after the coupon, no discount.
    void goToDiscountPay(DiscountOrder send);
    void openWebPayPage(const NotifyServer& order, const std::string& title, bool isGFWXH5);
    // The player left the web pay page: the notice "支付中..." and the poll.
    void webPayDidReturn(const PLWebPayVC& page);
    void pageOrderDidFail(const std::string& message);
    void balanceOrderDidSucceed(const std::optional<std::string>& message);
    void balanceOrderDidFail(const std::string& message, const std::string& code);
    void payWithFree();
    void alipayDidReturn(const std::string& message, const std::optional<PLPayError>& error);
    void pollDidAnswer(uint64_t poll, const JsonValue& reply);

    void showNotice();
    // Returns whether this tap answered (the notice answers once a showing).
    bool noticeDidAnswer(const std::optional<PLPayError>& error, const std::string& status);
    void answerFailure(const std::string& message, const std::string& code);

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

    uint64_t m_payStyle { PayStyleNone };
    uint64_t m_firstSelected { PayStyleNone };
    PLDiscount m_discount;
    bool m_isAlipayTwo { false };
    bool m_isWxpayTwo { false };
    // Only compared, never followed: the navigation container owns the page.
    PLWebPayVC* m_webPayPage { nullptr };
    // The notice's buttons answer once for each showing.
    bool m_noticeAnswered { false };
    bool m_closed { false };

    PayProgress m_progress;
    std::unique_ptr<PLPayNoticeView> m_noticeView;
    std::unique_ptr<UIView> m_coverView;
    std::unique_ptr<RunLoop::Timer> m_timer;
    // Which poll a reply belongs to: replies of a stopped poll are dropped.
    uint64_t m_poll { 0 };
    int m_countdown { 0 };
    std::shared_ptr<int> m_alive { std::make_shared<int>(0) };
};

} // namespace vorel

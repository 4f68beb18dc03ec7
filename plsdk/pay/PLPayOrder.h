// PLPayOrder: one game order through the pay centre, without views. It
// keeps the order's fields, asks the platform for the pay ways, works out
// the exact amounts of each style and coupon, sends the order in the chosen
// style, polls the platform for the result of a payment that left the app,
// and answers the game. The pay centre observes it and only shows.
// There is one order per SDK run, kept in the SDK context: the order handed
// to the pay centre last, which outlives its screen. The pay ways and the
// poll reach it only while it is open: close() and begin() drop those under
// way. An order request that went out answers the game once however it
// ends, with the callbacks and amount of the order it went out for, even
// after the pay centre closed or another order began.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "plsdk/pay/PLCouponsModel.h"
#include "plsdk/pay/PLMoney.h"
#include "plsdk/pay/PLPayAPI.h"
#include "plsdk/pay/PLPayResult.h"
#include "plsdk/pay/PLPayWays.h"
#include "rt2/base/Json.h"
#include "rt2/base/WeakPtr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

class PLPayOrder {
public:
    // The poll after a web or app payment: a request at once and every
    // `pollInterval` seconds, `pollCount` requests at most.
    static constexpr double pollInterval = 2;
    static constexpr int pollCount = 31;
    // An order that arrives while another is being paid.
    static constexpr const char* busyMessage = "已有订单正在支付";

    using Success = std::function<void(const std::string& message, const std::string& amount)>;
    using Failure = std::function<void(const std::string& message, const std::string& code, const std::string& amount)>;

    // The order as the game gave it, and the amounts the player's choices made.
    struct Fields {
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

    // What the pay centre is told.
    class Observer {
    public:
        // The reply to loadPayWays(): the ways offered, refused (with the
        // server's message), or no reply at all.
        virtual void payWaysDidLoad(const PLPayWays& ways) = 0;
        virtual void payWaysWereRefused(const std::optional<std::string>& message) = 0;
        virtual void payWaysDidFail() = 0;
        // An order request goes out; and it failed with `message` (the player may try again).
        virtual void payRequestWillStart() = 0;
        virtual void payRequestDidFail(const std::string& message) = 0;
        // The web pay page to show for the order.
        virtual void webPayPageIsReady(const std::string& url, const std::string& title, bool isGFWXH5) = 0;
        // The payment left the app, or the platform confirmed it.
        virtual void payResultDidChange(const PLPayResult& result) = 0;
        // A balance order was paid: the pay centre closes before the game hears it.
        virtual void balanceOrderDidSucceed() = 0;

    protected:
        ~Observer() = default;
    };

    // The order of the started SDK's run.
    static PLPayOrder& current();
    // The same, for a holder that may outlive the run (the pay centre).
    static std::shared_ptr<PLPayOrder> currentShared();

    PLPayOrder() = default;
    PLPayOrder(const PLPayOrder&) = delete;
    PLPayOrder& operator=(const PLPayOrder&) = delete;

    // "-" subtracts `money1` from `money`, "*" multiplies `money` by the
    // discount `money1` (six places), rounded down to the hundredth; the
    // shortest text. Empty, which is no amount, (logged) for an operand that
    // is no decimal.
    static std::string calculateMoneyMoney1Way(
        const std::string& money, const std::string& money1, const std::string& way);

    // Makes `fields` the order, every amount its amount, with no pay ways
    // known yet; what was under way for the last order is dropped.
    void begin(Fields fields);
    // The order ends for this screen: the poll stops, the pay ways' reply is
    // dropped, the worked-out amounts and the coupon are cleared (the amount
    // and the callbacks stay for the answers still to come). An order
    // request under way answers the game when it ends, without a screen.
    void close();
    // The observer went without closing the order: as close(), but the
    // fields stay. Nothing when `observer` is not the order's.
    void detach(const Observer& observer);
    bool isOpen() const { return m_isOpen; }
    // Whether the amount is a positive decimal with at most two places.
    bool hasValidAmount() const;
    const Fields& fields() const { return m_fields; }
    void setObserver(Observer* observer) { m_observer = observer; }

    // The discount applies to the amount (the coupon aside).
    void applyDiscount(const PLDiscount& discount);
    const PLDiscount& discount() const { return m_discount; }
    void loadPayWays();
    uint64_t firstSelected() const { return m_ways ? m_ways->firstSelected : uint64_t(PayStyleNone); }
    bool isAlipayTwo() const { return m_ways && m_ways->isAlipayTwo; }
    bool isWxpayTwo() const { return m_ways && m_ways->isWxpayTwo; }
    // Every style may be chosen until the pay ways say a balance is unknown.
    bool canChoose(uint64_t style) const { return !m_ways || m_ways->canChoose(style); }

    uint64_t payStyle() const { return m_payStyle; }
    void setPayStyle(uint64_t style) { m_payStyle = style; }
    // The amount to pay in `style`, as shown: yuan, or platform coins.
    std::string amountTextOfStyle(uint64_t style) const;
    // The discount line of `style`: none for vouchers and star coins.
    std::string discountTextOfStyle(uint64_t style) const;
    std::string realAmountText() const;
    std::string discountText() const;
    std::string amountText() const;

    // A coupon chosen in the picker; one without a valid value (see
    // PLCouponsModel::value()) is refused (logged): false, nothing changes.
    bool chooseCoupon(const PLCouponsModel& coupon);

    // Sends the order in the chosen style; nothing for amounts that are no
    // amounts or a style that cannot be chosen.
    void pay();
    // The player left the web pay page: the result is being confirmed.
    void webPayDidReturn();
    // The order request of a web pay page failed with `message`.
    void pageOrderDidFail(const std::string& message);

    // The result poll: "Pay/getUserSuccess" at once and every pollInterval.
    void loadTimer();
    void pause();
    bool isPolling() const { return m_timer != nullptr; }

    // Answers the game for the last order request, unless it has answered:
    // a failure with `status` when there is an `error`, else a success.
    void answer(const std::optional<PLPayError>& error, const std::string& status) const;
    // Answers the game's failure for an order that sent no request.
    void answerFailure(const std::string& message, const std::string& code) const;

private:
    // One order request and whom it answers: the game's callbacks and the
    // amount of the order it went out for. It answers once.
    class Attempt {
    public:
        explicit Attempt(const Fields& order);
        void succeed(const std::string& message);
        void fail(const std::string& message, const std::string& code);
        // A failure with `status` and the code "1" when there is an `error`, else a success.
        void answer(const std::optional<PLPayError>& error, const std::string& status);

    private:
        Success m_success;
        Failure m_failure;
        std::string m_amount;
        bool m_answered { false };
    };
    using AttemptRef = std::shared_ptr<Attempt>;

    using DiscountOrder = void (*)(const PLPayAPI::Value&, const PLPayAPI::Value&, const PLPayAPI::Value&,
        const PLPayAPI::Value&, const PLPayAPI::Value&, const PLPayAPI::Value&, const PLPayAPI::Value&,
        const PLPayAPI::Value&, PLPayAPI::DiscountSuccess, PLPayAPI::CodeFailure);

    // `step` as an answer of a request: it runs only while this order is open.
    template <typename Step> auto whileOpen(Step step);
    // `step` as an answer of `attempt`'s request, given this order while its
    // screen shows it and null once the screen went or another order began.
    template <typename Step> auto forAttempt(AttemptRef attempt, Step step);
    // The order request of the chosen style goes out.
    AttemptRef startAttempt();
    void payWaysDidArrive(const JsonValue& reply);
    void goToPayWithTypeTitle(const std::string& type, const std::string& title);
    void goToGFWxPay();
    void goToAlipayAppPay();
    void goToPtbPay();
    // Vouchers and star coins: the amount after the coupon, no discount.
    void goToDiscountPay(DiscountOrder send);
    // The answers of an order request, with its order (or null, see forAttempt()).
    static void answerPageRefusal(PLPayOrder* order, Attempt& attempt, const std::string& message);
    static void answerBalanceSuccess(PLPayOrder* order, Attempt& attempt, const std::optional<std::string>& message);
    static void answerBalanceRefusal(
        PLPayOrder* order, Attempt& attempt, const std::string& message, const std::string& code);
    void alipayDidReturn(const std::string& message, const std::optional<PLPayError>& error);
    void pollDidAnswer(uint64_t poll, const JsonValue& reply);
    void showResult(const PLPayResult& result);

    Fields m_fields;
    bool m_isOpen { false };
    Observer* m_observer { nullptr };
    PLDiscount m_discount;
    std::optional<PLPayWays> m_ways;
    uint64_t m_payStyle { PayStyleNone };
    // The last order request of this order; none before the first.
    AttemptRef m_attempt;
    std::unique_ptr<RunLoop::Timer> m_timer;
    // Which poll a reply belongs to: replies of a stopped poll are dropped.
    uint64_t m_poll { 0 };
    int m_countdown { 0 };
    WeakPtrFactory<PLPayOrder> m_weakFactory { *this };
};

} // namespace vorel

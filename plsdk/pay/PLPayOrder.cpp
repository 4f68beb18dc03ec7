/*
 * Takes one pay order from its amounts to its answer. begin() stores the order, loadPayWays()
 * fetches the ways and the discount, chooseCoupon() reworks the amounts, and pay() posts the
 * request that the chosen style needs. Replies come back through two wrappers: whileOpen() drops
 * them once close() or detach() has revoked the weak pointers, while forAttempt() still runs them,
 * so that the game can be answered through the shared Attempt without a screen. After a return
 * from a web page or the Alipay app, loadTimer() polls the platform until it confirms the payment
 * or the tries run out. begin() leaves no observer, so a screen has to attach itself after it.
 */
#include "plsdk/pay/PLPayOrder.h"

#include "plsdk/core/NSMutableDictionaryHTTP.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/pay/PLPayPlug.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

// The amount is not parsed or reformatted; an empty one, as close() leaves it, gives the bare
// unit.
std::string yuan(const std::string& amount)
{
    return amount + "元";
}

// Text that is no amount gives the coins of a default PLMoney and does not fail, so a caller that
// must refuse bad text has to test it first.
std::string coinsText(const std::string& amount)
{
    return std::to_string(PLMoney::fromText(amount).value_or(PLMoney()).coins());
}

// Whole-number arithmetic keeps the shown digit exact, and the added 5000 rounds halves up: a
// factor of 0.855 is 855000 millionths, (855000 + 5000) / 10000 is 86, and the line reads 8.6折.
std::string discountLine(const PLDiscount& discount)
{
    // "%.1f折" of discount × 10: tenths of that are millionths / 10000 (0.8 is "8.0").
    const int64_t tenths = (discount.millionths() + 5000) / 10000;
    return "（" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "折）";
}

// These two styles are charged amountAfterCoupon, without the discount. The texts shown for a
// style and the order sent by goToDiscountPay() both depend on this split and have to agree.
bool isBalanceOfDiscountlessStyle(uint64_t style)
{
    return style == PayStyleDjq || style == PayStyleStars;
}

// An order the platform made after the player left the pay centre: there
// is no screen to hand it over from, so the player pays nothing.
void logOrderLeftUnpaid()
{
    log(LogLevel::Warning, "PLNewPayVC: the pay centre closed before its order came back; the order is left unpaid");
}

// The run's order, shared with a pay centre that may outlive the run.
struct CurrentOrder {
    std::shared_ptr<PLPayOrder> order = std::make_shared<PLPayOrder>();
};

} // namespace

// A plain reference into the run state, for use within a call; a holder that may outlive the run
// takes currentShared().
PLPayOrder& PLPayOrder::current()
{
    VOREL_ASSERT_MAIN_THREAD();
    return *PLSdkContext::current().runState<CurrentOrder>().order;
}

std::shared_ptr<PLPayOrder> PLPayOrder::currentShared()
{
    VOREL_ASSERT_MAIN_THREAD();
    return PLSdkContext::current().runState<CurrentOrder>().order;
}

// Takes its own callbacks and amount, so that a late reply still answers the order it belongs to
// after begin() has put another one into m_fields.
PLPayOrder::Attempt::Attempt(const Fields& order)
    : m_success(order.success)
    , m_failure(order.failure)
    , m_amount(order.amount)
{
}

void PLPayOrder::Attempt::succeed(const std::string& message)
{
    if (m_answered)
        return;
    // Set before the callback runs, so that an answer given again from inside it finds the attempt
    // already answered and returns.
    m_answered = true;
    // Copies: the game's answer may hand the SDK a new order, which may drop this attempt.
    const Success success = m_success;
    // This is the order's full amount, before coupon and discount, whatever was charged in the
    // end.
    const std::string amount = m_amount;
    if (success)
        success(message, amount);
}

// Shares m_answered with succeed(): whichever of the two comes first is the attempt's one answer,
// and later calls do nothing.
void PLPayOrder::Attempt::fail(const std::string& message, const std::string& code)
{
    if (m_answered)
        return;
    m_answered = true;
    const Failure failure = m_failure;
    const std::string amount = m_amount;
    if (failure)
        failure(message, code, amount);
}

// The status serves as the message in both cases. A failure always carries the code "1" here; the
// error's own code and text are not passed on.
void PLPayOrder::Attempt::answer(const std::optional<PLPayError>& error, const std::string& status)
{
    if (error)
        fail(status, "1");
    else
        succeed(status);
}

// Works out money × money1 for "*" and money − money1 for "-". Unreadable input or another way is
// logged and gives an empty string, which is why pay() parses the amounts again before it sends
// them.
std::string PLPayOrder::calculateMoneyMoney1Way(
    const std::string& money, const std::string& money1, const std::string& way)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::optional<PLMoney> first = PLMoney::fromText(money);
    if (!first) {
        log(LogLevel::Error, "PLNewPayVC: \"%s\" is no amount", money.c_str());
        return {};
    }
    // Handled before money1 is read as an amount, because here it is a factor: "100" with "0.8"
    // comes to 80 yuan.
    if (way == "*") {
        const std::optional<PLDiscount> factor = PLDiscount::fromText(money1);
        if (!factor) {
            log(LogLevel::Error, "PLNewPayVC: \"%s\" is no discount", money1.c_str());
            return {};
        }
        return first->discounted(*factor).text();
    }
    const std::optional<PLMoney> second = PLMoney::fromText(money1);
    if (way != "-" || !second) {
        log(LogLevel::Error, "PLNewPayVC: cannot work out \"%s\" %s \"%s\"", money.c_str(), way.c_str(),
            money1.c_str());
        return {};
    }
    // There is no floor at zero, unlike the subtraction in chooseCoupon(): 5 yuan minus 8 yuan
    // passes 500 − 800 = −300 hundredths on.
    return PLMoney::fromHundredths(first->hundredths() - second->hundredths()).text();
}

void PLPayOrder::begin(Fields fields)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Has to come before the new fields are stored, since close() clears the amounts and the
    // coupon in m_fields and would wipe those of the new order.
    close();
    m_fields = std::move(fields);
    m_fields.realAmount = m_fields.amount;
    m_fields.amountAfterCoupon = m_fields.amount;
    m_fields.couponId.reset();
    m_discount = PLDiscount();
    m_ways.reset();
    m_payStyle = PayStyleNone;
    // Only this reference goes. A request still under way holds its own through forAttempt(), so
    // the earlier order can still be answered.
    m_attempt.reset();
    m_isOpen = true;
}

// Leaves the full amount, the game's callbacks and m_attempt in place, so answer() and
// answerFailure() still reach the game after the screen has gone.
void PLPayOrder::close()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_isOpen = false;
    m_observer = nullptr;
    pause();
    // Replies under way find no screen: order requests answer the game alone.
    m_weakFactory.revokeAll();
    m_fields.realAmount.clear();
    m_fields.amountAfterCoupon.clear();
    m_fields.couponId.reset();
}

// Called by a screen that goes away. Unlike close(), it keeps the worked-out amounts and the
// coupon.
void PLPayOrder::detach(const Observer& observer)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A screen that has already been replaced may detach late; comparing addresses keeps it from
    // cutting off the observer that took its place.
    if (m_observer != &observer)
        return;
    m_isOpen = false;
    m_observer = nullptr;
    pause();
    m_weakFactory.revokeAll();
}

bool PLPayOrder::hasValidAmount() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::optional<PLMoney> money = PLMoney::fromText(m_fields.amount);
    return money && money->isPositive();
}

// The steps capture a raw `this`, so the weak pointer must be tested before they run. The generic
// argument list lets one wrapper fit callbacks of different signatures.
template <typename Step> auto PLPayOrder::whileOpen(Step step)
{
    return [weak = m_weakFactory.weakPtr(), step = std::move(step)](const auto&... answer) {
        if (weak)
            step(answer...);
    };
}

// Unlike whileOpen(), the step runs in every case, because the game is owed an answer. The
// captured reference keeps the attempt alive until the reply comes.
template <typename Step> auto PLPayOrder::forAttempt(AttemptRef attempt, Step step)
{
    return
        [weak = m_weakFactory.weakPtr(), attempt = std::move(attempt), step = std::move(step)](const auto&... answer) {
            PLPayOrder* order = weak.get();
            // A step gets a non-null order only together with an observer, which is why the steps
            // use order->m_observer without testing it.
            step(order && order->m_observer ? order : nullptr, attempt, answer...);
        };
}

// Each order request begins here, before anything is posted, so that its callbacks are tied to a
// fresh attempt that has not been answered. The observer hears of it first and can show that a
// request is starting.
PLPayOrder::AttemptRef PLPayOrder::startAttempt()
{
    m_attempt = std::make_shared<Attempt>(m_fields);
    if (m_observer)
        m_observer->payRequestWillStart();
    return m_attempt;
}

void PLPayOrder::applyDiscount(const PLDiscount& discount)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_discount = discount;
    // Starts from the full amount, not from the amount after a coupon. Six places write out every
    // millionth, so the factor survives the trip through text unrounded.
    m_fields.realAmount = calculateMoneyMoney1Way(m_fields.amount, m_discount.textWithPlaces(6), "*");
}

void PLPayOrder::loadPayWays()
{
    VOREL_ASSERT_MAIN_THREAD();
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument parameters(rapidjson::kObjectType);
    setObjectForField(parameters, share.userName(), "zz");
    setObjectForField(parameters, share.appID(), "z");
    setObjectForField(parameters, share.gameID(), "b");
    setObjectForField(parameters, share.chanelid(), "bb");
    setObjectForField(parameters, "ios", "os");
    // Both callbacks serve the screen alone and go through whileOpen(): after close() or detach()
    // neither the ways nor a failure is reported.
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure("pay/getPayWayios", parameters,
        whileOpen([this](const JsonValue& reply) { payWaysDidArrive(reply); }),
        whileOpen([this](const platform::URLError&) {
            // The order can be open without an observer, as begin() leaves it, so the weak
            // pointer's test does not replace this one.
            if (m_observer)
                m_observer->payWaysDidFail();
        }));
}

// A reply whose "code" is not 1 is a refusal: its "msg" goes to the observer, and the ways and the
// discount stay as they were.
void PLPayOrder::payWaysDidArrive(const JsonValue& reply)
{
    if (!replyStatusIs(reply, "code", 1)) {
        if (m_observer)
            m_observer->payWaysWereRefused(replyText(reply, "msg"));
        return;
    }
    m_ways = PLPayWays::fromReply(reply);
    // Applied before the observer is told, so that the texts it reads from inside payWaysDidLoad()
    // already show the discounted amount.
    applyDiscount(m_ways->discount);
    if (m_observer)
        m_observer->payWaysDidLoad(*m_ways);
}

// Shows what the style will be charged: the undiscounted amount after the coupon for vouchers and
// star coins, coins for PayStylePtb, and discounted yuan otherwise. A change here has to be
// matched in the goTo… methods.
std::string PLPayOrder::amountTextOfStyle(uint64_t style) const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (isBalanceOfDiscountlessStyle(style))
        return yuan(m_fields.amountAfterCoupon);
    if (style == PayStylePtb)
        return coinsText(m_fields.realAmount) + "平台币";
    return yuan(m_fields.realAmount);
}

std::string PLPayOrder::discountTextOfStyle(uint64_t style) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return isBalanceOfDiscountlessStyle(style) ? std::string() : discountText();
}

std::string PLPayOrder::realAmountText() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return yuan(m_fields.realAmount);
}

std::string PLPayOrder::discountText() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return discountLine(m_discount);
}

std::string PLPayOrder::amountText() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return yuan(m_fields.amount);
}

// The coupon comes off first and the discount applies to the rest: 100 yuan with a 30 yuan coupon
// and a factor of 0.8 leaves 70 after the coupon and 56 to pay. Each call starts from the full
// amount, so a second coupon replaces the first and does not add to it. On false nothing has
// changed.
bool PLPayOrder::chooseCoupon(const PLCouponsModel& coupon)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::optional<PLMoney> amount = PLMoney::fromText(m_fields.amount);
    const std::optional<PLMoney> value = coupon.value();
    if (!amount || !value) {
        // Never read as "the coupon covers the order": the order stays as it was.
        log(LogLevel::Error, "PLNewPayVC: coupon %s of value \"%s\" cannot be applied", coupon.cid.c_str(),
            coupon.coupon_money.c_str());
        return false;
    }
    m_fields.couponId = coupon.cid;
    // Stops at zero, so a 120 yuan coupon on a 100 yuan order leaves nothing to pay, not a
    // negative amount.
    const PLMoney afterCoupon = amount->minusAtLeastZero(*value);
    m_fields.amountAfterCoupon = afterCoupon.text();
    m_fields.realAmount = afterCoupon.discounted(m_discount).text();
    return true;
}

void PLPayOrder::pay()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Only amounts worked out from valid inputs go out.
    if (!PLMoney::fromText(m_fields.realAmount) || !PLMoney::fromText(m_fields.amountAfterCoupon)) {
        log(LogLevel::Error, "PLNewPayVC: no order for the amounts \"%s\" and \"%s\"", m_fields.realAmount.c_str(),
            m_fields.amountAfterCoupon.c_str());
        return;
    }
    // A style that is turned down ends here before an attempt exists, so no request goes out and
    // neither the observer nor the game is told.
    if (!canChoose(m_payStyle))
        return;
    switch (m_payStyle) {
    case PayStyleWx:
        goToPayWithTypeTitle("wx", "微信支付");
        break;
    case PayStyleAlipay:
        goToPayWithTypeTitle("zfb", "支付宝支付");
        break;
    case PayStylePtb:
        goToPtbPay();
        break;
    case PayStyleDjq:
        // The voucher and star-coin operations have the same signature, so the operation itself is
        // passed and goToDiscountPay() serves both.
        goToDiscountPay(
            &PLPayAPI::doDjqPayWithMoneyRealMoneyCidRoleIdServerIdProductNameProductDescCpExtendSuccessFailed);
        break;
    case PayStyleGFAlipay:
        goToAlipayAppPay();
        break;
    case PayStyleGFWx:
        goToGFWxPay();
        break;
    case PayStyleStars:
        goToDiscountPay(
            &PLPayAPI::doStarsPayWithMoneyRealMoneyCidRoleIdServerIdProductNameProductDescCpExtendSuccessFailed);
        break;
    default:
        break;
    }
}

void PLPayOrder::goToPayWithTypeTitle(const std::string& type, const std::string& title)
{
    const AttemptRef attempt = startAttempt();
    // Names the order's fields for the request below. Inside the callbacks `order` is their own
    // parameter instead, the PLPayOrder or null.
    const Fields& order = m_fields;
    PLPayAPI::
        doH5PayWithMoneyRealMoneyCidOrderNumberDiscountPayTypeRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
            order.amount, order.realAmount, order.couponId, getOrderNumber(), m_discount.textWithPlaces(2), type,
            order.roleId, order.serverId, order.productName, order.productDesc, order.cpExtend,
            forAttempt(attempt,
                [title](PLPayOrder* order, const AttemptRef&, const NotifyServer& page) {
                    if (!order) {
                        logOrderLeftUnpaid();
                        return;
                    }
                    // The attempt stays unanswered here: a ready page is not yet a payment. The
                    // answer comes later through answer() or pageOrderDidFail().
                    order->m_observer->webPayPageIsReady(page.url.value_or(""), title, false);
                }),
            forAttempt(attempt, [](PLPayOrder* order, const AttemptRef& attempt, const std::string& message) {
                answerPageRefusal(order, *attempt, message);
            }));
}

void PLPayOrder::goToGFWxPay()
{
    const AttemptRef attempt = startAttempt();
    const Fields& order = m_fields;
    PLPayAPI::
        doWxPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
            order.amount, order.realAmount, order.couponId, getOrderNumber(), m_discount.textWithPlaces(2),
            order.roleId, order.serverId, order.productName, order.productDesc, order.cpExtend,
            isWxpayTwo() ? "Wxh5other/h5pay" : "wxh5/h5pay",
            forAttempt(attempt,
                [](PLPayOrder* order, const AttemptRef&, const NotifyServer& page) {
                    if (!order) {
                        logOrderLeftUnpaid();
                        return;
                    }
                    order->m_observer->webPayPageIsReady(page.url.value_or(""), "微信支付", true);
                }),
            forAttempt(attempt, [](PLPayOrder* order, const AttemptRef& attempt, const std::string& message) {
                answerPageRefusal(order, *attempt, message);
            }));
}

// Runs in two stages, each with its own forAttempt(): the platform's reply brings the Alipay
// order, then the app's result comes back. The screen may go during either, so the order is tested
// again in the second.
void PLPayOrder::goToAlipayAppPay()
{
    const AttemptRef attempt = startAttempt();
    const Fields& order = m_fields;
    PLPayAPI::
        doAlipayAppPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
            order.amount, order.realAmount, order.couponId, getOrderNumber(), m_discount.textWithPlaces(2),
            order.roleId, order.serverId, order.productName, order.productDesc, order.cpExtend,
            isAlipayTwo() ? "Alipayappother/apppayios" : "Alipayapp/apppayios",
            forAttempt(attempt,
                [](PLPayOrder* order, const AttemptRef& attempt, const AlipayInfo& info) {
                    if (!order) {
                        logOrderLeftUnpaid();
                        return;
                    }
                    // The plug is a shared instance, so this order's info and way are both set
                    // before doPay() starts the hand-over.
                    PLPayPlug& plug = PLPayPlug::sharedInstance();
                    plug.setAlipayInfo(info);
                    plug.setPayWay(PLPayPlug::alipayApp);
                    // The app's result may come after the screen went: it then answers at once.
                    plug.doPay(order->forAttempt(attempt,
                        [](PLPayOrder* order, const AttemptRef& attempt, uint64_t, const std::string& message,
                            const std::optional<PLPayError>& error) {
                            if (order)
                                order->alipayDidReturn(message, error);
                            else
                                attempt->answer(error, message);
                        }));
                }),
            forAttempt(attempt, [](PLPayOrder* order, const AttemptRef& attempt, const std::string& message) {
                answerPageRefusal(order, *attempt, message);
            }));
}

// Both amounts go out in platform coins, the full one and the one after coupon and discount. The
// reply settles the attempt at once, with no page and no polling.
void PLPayOrder::goToPtbPay()
{
    const AttemptRef attempt = startAttempt();
    const Fields& order = m_fields;
    PLPayAPI::doPtbPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
        coinsText(order.amount), coinsText(order.realAmount), order.couponId, getOrderNumber(),
        m_discount.textWithPlaces(2), order.roleId, order.serverId, order.productName, order.productDesc,
        order.cpExtend,
        forAttempt(attempt,
            [](PLPayOrder* order, const AttemptRef& attempt, const PtbPay& reply) {
                answerBalanceSuccess(order, *attempt, reply.mesage);
            }),
        forAttempt(attempt,
            [](PLPayOrder* order, const AttemptRef& attempt, const std::string& message, const std::string& code) {
                answerBalanceRefusal(order, *attempt, message, code);
            }));
}

// Sends amountAfterCoupon where the other orders send realAmount, and no discount: 100 yuan with a
// 30 yuan coupon goes out as 100 and 70, whatever the platform's discount is.
void PLPayOrder::goToDiscountPay(DiscountOrder send)
{
    const AttemptRef attempt = startAttempt();
    const Fields& order = m_fields;
    send(order.amount, order.amountAfterCoupon, order.couponId, order.roleId, order.serverId, order.productName,
        order.productDesc, order.cpExtend,
        forAttempt(attempt,
            [](PLPayOrder* order, const AttemptRef& attempt, const DiscountPayWay& reply) {
                answerBalanceSuccess(order, *attempt, reply.mesage);
            }),
        forAttempt(attempt,
            [](PLPayOrder* order, const AttemptRef& attempt, const std::string& message, const std::string& code) {
                answerBalanceRefusal(order, *attempt, message, code);
            }));
}

// Reports a page failure that is found outside this class, for the latest attempt. Without an
// attempt it does nothing.
void PLPayOrder::pageOrderDidFail(const std::string& message)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The local reference keeps the attempt alive while it answers, since the game's callback may
    // start a new order and replace m_attempt.
    if (const AttemptRef attempt = m_attempt)
        answerPageRefusal(m_observer ? this : nullptr, *attempt, message);
}

void PLPayOrder::answerPageRefusal(PLPayOrder* order, Attempt& attempt, const std::string& message)
{
    if (message == PLPayAPI::settledByCouponMessage) {
        // Paid in full by the coupon: the notice's button answers, or, with
        // no screen to show it, the answer goes at once.
        if (order)
            order->showResult(PLPayResult::paid());
        else
            attempt.answer(std::nullopt, PLPayResult::paidStatus);
        return;
    }
    if (order)
        order->m_observer->payRequestDidFail(message);
    // The game gets this fixed text and the code "3"; the platform's own message goes to the
    // observer only.
    attempt.fail("无法通知服务器", "3");
}

void PLPayOrder::answerBalanceSuccess(PLPayOrder* order, Attempt& attempt, const std::optional<std::string>& message)
{
    // The screen closes before the game hears it.
    if (order)
        order->m_observer->balanceOrderDidSucceed();
    // Still valid if the observer closed the order in the call above, because the reply's callback
    // holds the attempt. A reply without a message answers with an empty one.
    attempt.succeed(message.value_or(""));
}

// Here the platform's message and code reach the game unchanged, unlike in answerPageRefusal().
void PLPayOrder::answerBalanceRefusal(
    PLPayOrder* order, Attempt& attempt, const std::string& message, const std::string& code)
{
    if (order)
        order->m_observer->payRequestDidFail(message);
    attempt.fail(message, code);
}

// Goes straight to the order's failure callback and neither tests nor sets an attempt's
// m_answered, so it also works before pay() has made an attempt.
void PLPayOrder::answerFailure(const std::string& message, const std::string& code) const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_fields.failure)
        m_fields.failure(message, code, m_fields.amount);
}

void PLPayOrder::answer(const std::optional<PLPayError>& error, const std::string& status) const
{
    VOREL_ASSERT_MAIN_THREAD();
    // Held: the game's answer may hand the SDK a new order, which drops it here.
    if (const AttemptRef attempt = m_attempt)
        attempt->answer(error, status);
}

// Coming back from the page says nothing about the outcome, so the notice shows the payment as
// under way while the poll asks the platform.
void PLPayOrder::webPayDidReturn()
{
    VOREL_ASSERT_MAIN_THREAD();
    showResult(PLPayResult::paying());
    loadTimer();
}

void PLPayOrder::alipayDidReturn(const std::string& message, const std::optional<PLPayError>& error)
{
    if (!error) {
        // The app's word is not proof of payment: the platform confirms it.
        webPayDidReturn();
        return;
    }
    showResult(PLPayResult::failed(message, *error));
}

void PLPayOrder::showResult(const PLPayResult& result)
{
    if (m_observer)
        m_observer->payResultDidChange(result);
}

void PLPayOrder::loadTimer()
{
    VOREL_ASSERT_MAIN_THREAD();
    pause();
    // Counts the requests left after the next one. With a pollCount of 3 the ticks see 2, 1 and 0
    // and post three requests; the fourth sees −1 and stops, leaving the result shown as it was.
    m_countdown = pollCount - 1;
    // The number marks this poll. The timer and the replies carry it, and any later pause() makes
    // it stale.
    const uint64_t poll = ++m_poll;
    m_timer = PLSdkContext::current().runLoop().scheduleTimer(
        0, pollInterval, [this, weak = m_weakFactory.weakPtr(), poll] {
            // The weak pointer is tested first, because reading m_poll needs the order to be
            // alive.
            if (!weak || poll != m_poll)
                return;
            if (m_countdown < 0) {
                pause();
                return;
            }
            JsonDocument parameters(rapidjson::kObjectType);
            setObjectForField(parameters, ShareVale::sharedInstance().userName(), "z");
            NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure("Pay/getUserSuccess", parameters,
                whileOpen([this, poll](const JsonValue& reply) { pollDidAnswer(poll, reply); }),
                [](const platform::URLError& error) {
                    // A failed request does not end the poll; the next tick asks again.
                    log(LogLevel::Warning, "PLNewPayVC: error = %s", error.description.c_str());
                });
            // Counts requests sent, not replies, so the poll ends even if the platform never
            // answers.
            --m_countdown;
        });
}

// May be called with no timer running, as begin() and close() do. Because it drops pending
// replies, the last request of a poll has only until the following tick to be answered.
void PLPayOrder::pause()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Replies of this poll still on their way are dropped.
    ++m_poll;
    m_timer.reset();
}

void PLPayOrder::pollDidAnswer(uint64_t poll, const JsonValue& reply)
{
    // Several requests can be under way at once. Replies of a stopped poll, and those whose "z" is
    // not 1, are ignored without a notice.
    if (poll != m_poll || !m_timer || !m_isOpen || !replyStatusIs(reply, "z", 1))
        return;
    // Stops the poll before the observer is told, so that further confirmations still on their way
    // cannot show the paid result a second time.
    pause();
    showResult(PLPayResult::paid());
}

} // namespace vorel

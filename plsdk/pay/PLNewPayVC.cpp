#include "plsdk/pay/PLNewPayVC.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/NSMutableDictionaryHTTP.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/TSQWindowManager.h"
#include "plsdk/pay/PLCouponsVC.h"
#include "plsdk/pay/PLPayAPI.h"
#include "plsdk/pay/PLPayPlug.h"
#include "plsdk/pay/PLWebPayVC.h"
#include "plsdk/pay/PayScreen.h"
#include "rt2/base/Log.h"

namespace vorel {

namespace {

constexpr const char* badAmountMessage = "金额格式异常";
// An order that arrives while another is being paid.
constexpr const char* busyMessage = "已有订单正在支付";
constexpr const char* payingLine = "支付中...";
constexpr const char* paidStatus = "支付成功";
constexpr const char* failedStatus = "支付失败";
constexpr float rowHeight = 50;

// The ways to pay in the order of their rows: the row's icon button outlet
// and the constraint outlet of its height.
constexpr struct {
    uint64_t style;
    const char* icon;
    const char* height;
} payWays[] = { { PLNewPayVC::PayStyleAlipay, "alipayIconBtn", "alipayViewH" },
    { PLNewPayVC::PayStyleWx, "wxIconBtn", "wxViewH" }, { PLNewPayVC::PayStylePtb, "ptbIconBtn", "ptbViewH" },
    { PLNewPayVC::PayStyleDjq, "djqIconBtn", "djqViewH" },
    { PLNewPayVC::PayStyleGFAlipay, "GFAlipayIconBtn", "GFAlipayViewH" },
    { PLNewPayVC::PayStyleGFWx, "GFWxIconBtn", "GFWxViewH" }, { PLNewPayVC::PayStyleStars, "xinIconBtn", "xinViewH" } };

PLNewPayVC::Order& sharedOrder()
{
    static PLNewPayVC::Order order;
    return order;
}

PLNewPayVC*& sharedOpenScreen()
{
    static PLNewPayVC* screen = nullptr;
    return screen;
}

std::string yuan(const std::string& amount)
{
    return amount + "元";
}

std::string discountLine(const PLDiscount& discount)
{
    // "%.1f折" of discount × 10: tenths of that are millionths / 10000 (0.8 is "8.0").
    const int64_t tenths = (discount.millionths() + 5000) / 10000;
    return "（" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "折）";
}

constexpr const char* unknownBalance = "未知";

// Digits with an optional sign and fraction ("12.345", "-3"): a number as a
// person reads it, with no exponent, blanks, "NaN" or "inf".
bool isDecimalText(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "0" : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return digits(whole) && digits(fraction);
}

// A balance of the reply as the screen shows it: the decimal received,
// padded to `places` places (8.5 is "8.50") but never rounded or clamped,
// so 12.345 and -3 show as they came; nullopt for a missing value or one
// that is no number.
std::optional<std::string> balanceText(const JsonValue& reply, const char* key, int places)
{
    std::optional<std::string> text = replyText(reply, key);
    if (!text || !isDecimalText(*text))
        return std::nullopt;
    const size_t point = text->find('.');
    const size_t received = point == std::string::npos ? 0 : text->size() - point - 1;
    if (received < size_t(places))
        *text += (point == std::string::npos ? "." : "") + std::string(size_t(places) - received, '0');
    return text;
}

PLNewPayVC::Order& order()
{
    return sharedOrder();
}

} // namespace

const PLNewPayVC::Order& PLNewPayVC::order()
{
    return sharedOrder();
}

PLNewPayVC* PLNewPayVC::openScreen()
{
    return sharedOpenScreen();
}

void PLNewPayVC::loadToPayVCWithroleidServiceIDAliPayMoneyCpExtendProductNameProductDescSuccessFaild(
    const std::string& roleId, const std::string& serverId, const std::string& amount, const std::string& cpExtend,
    const std::string& productName, const std::string& productDesc, Success success, Failure failure)
{
    // One order at a time: the open order keeps its state and callbacks, so
    // its result never answers this one.
    if (sharedOpenScreen()) {
        log(LogLevel::Warning, "PLNewPayVC: an order arrived while another is being paid");
        if (failure)
            failure(busyMessage, "1", amount);
        return;
    }
    Order& current = vorel::order();
    current = Order { roleId, serverId, amount, amount, amount, cpExtend, productName, productDesc, std::nullopt,
        std::move(success), std::move(failure) };

    const std::optional<PLMoney> money = PLMoney::fromText(amount);
    if (!money || !money->isPositive()) {
        TSQMessage::showMessage(badAmountMessage);
        // The game learns that this order ended.
        if (current.failure)
            current.failure(badAmountMessage, "1", amount);
        return;
    }
    // Over the top window, as the user centre, and over whatever SDK screen
    // is up already, so that the pay centre shows.
    UIViewController* root = TSQWindowManager::topScreen();
    if (!root) {
        log(LogLevel::Error, "PLNewPayVC: no screen to show the pay centre over");
        if (current.failure)
            current.failure(failedStatus, "1", amount);
        return;
    }
    TSQHelperBtn::hide();
    auto screen = std::make_shared<PLNewPayVC>();
    sharedOpenScreen() = screen.get();
    root->presentViewController(std::make_shared<PLBaseNav>(screen), true);
}

PLNewPayVC::PLNewPayVC()
{
    static_assert(std::size(payWays) == std::extent_v<decltype(m_rows)>);
    for (size_t i = 0; i < std::size(m_rows); ++i)
        m_rows[i] = { payWays[i].style, payWays[i].icon, payWays[i].height };
}

PLNewPayVC::~PLNewPayVC()
{
    if (sharedOpenScreen() == this)
        sharedOpenScreen() = nullptr;
    if (m_coverView)
        m_coverView->removeFromSuperview();
}

void PLNewPayVC::loadView()
{
    UIViewClassRegistry& registry = UIViewClassRegistry::shared();
    if (!registry.hasClass("UIScrollView"))
        registry.registerClass("UIScrollView", [] { return std::make_unique<UIScrollView>(); });
    m_layout = loadPayScene(*this, storyboardName, sceneIdentifier, this);
}

void PLNewPayVC::viewDidLoad()
{
    PLBaseVC::viewDidLoad();
    const CGRect screen = UIScreen::mainScreen().bounds();
    const bool sideways = screen.width > screen.height;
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
        for (UIView* block : blocks) {
            if (block != &m_scrollView->contentView())
                m_scrollView->contentView().addSubview(block);
        }
    }
    for (Row& row : m_rows) {
        if (row.iconBtn)
            row.iconBtn->setTitleForState("●", UIControlStateSelected);
    }
    SetBarTitleViewWithTitleImage("充值中心", PLSDKResources::sdkImageNamed("pli_pay_titleIcon"));
    m_discount = PLDiscount();
    initUI();
    loadPayWays();
}

void PLNewPayVC::viewDidLayoutSubviews()
{
    // The scroll view fills the screen whatever its size; the order scrolls
    // in it down to the pay button.
    if (!m_scrollView || !view())
        return;
    const CGRect bounds = view()->bounds();
    if (m_scrollView->frame() != bounds)
        m_scrollView->setFrame(bounds);
    if (m_payBtn)
        m_scrollView->setContentSize({ bounds.width, m_payBtn->frame().y + m_payBtn->frame().height + 20 });
}

std::string PLNewPayVC::calculateMoneyMoney1Way(
    const std::string& money, const std::string& money1, const std::string& way)
{
    const std::optional<PLMoney> first = PLMoney::fromText(money);
    if (!first) {
        log(LogLevel::Error, "PLNewPayVC: \"%s\" is no amount", money.c_str());
        return {};
    }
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
    return PLMoney::fromHundredths(first->hundredths() - second->hundredths()).text();
}

void PLNewPayVC::initUI()
{
    Order& current = vorel::order();
    if (m_productNameL)
        m_productNameL->setText(current.productName);
    current.realAmount = calculateMoneyMoney1Way(current.amount, m_discount.textWithPlaces(6), "*");
    if (m_realMoneyL)
        m_realMoneyL->setText(yuan(current.realAmount));
    if (m_discountL)
        m_discountL->setText(discountLine(m_discount));
    if (m_moneyL) {
        AttributedText struck;
        struck.append(yuan(current.amount), m_moneyL->textColor(), true);
        m_moneyL->setAttributedText(std::move(struck));
    }
}

void PLNewPayVC::loadPayWays()
{
    m_progress.show(*this);
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument parameters(rapidjson::kObjectType);
    setObjectForField(parameters, share.userName(), "zz");
    setObjectForField(parameters, share.appID(), "z");
    setObjectForField(parameters, share.gameID(), "b");
    setObjectForField(parameters, share.chanelid(), "bb");
    setObjectForField(parameters, "ios", "os");
    std::weak_ptr<int> alive = m_alive;
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        "pay/getPayWayios", parameters,
        [this, alive](const JsonValue& reply) {
            if (!alive.expired() && !m_closed)
                payWaysDidLoad(reply);
        },
        [this, alive](const platform::URLError&) {
            if (!alive.expired() && !m_closed)
                payWaysDidFail();
        });
}

void PLNewPayVC::payWaysDidLoad(const JsonValue& reply)
{
    m_progress.hide();
    if (!replyStatusIs(reply, "code", 1)) {
        showPayToast(*this, replyText(reply, "msg"));
        return;
    }
    auto data = reply.FindMember("data");
    const bool hasWays = data != reply.MemberEnd() && data->value.IsArray();
    bool offered[7] = {};
    const auto offer = [&](uint64_t style) {
        for (size_t i = 0; i < std::size(m_rows); ++i)
            offered[i] = offered[i] || m_rows[i].style == style;
    };
    m_firstSelected = PayStyleNone;
    if (hasWays) {
        bool first = true;
        for (const JsonValue& way : data->value.GetArray()) {
            const std::optional<long long> code = way.IsObject() ? replyStatus(way, "z") : std::nullopt;
            uint64_t style = PayStyleNone;
            switch (code.value_or(0)) {
            case 1:
                style = PayStylePtb;
                break;
            case 2:
                style = PayStyleAlipay;
                break;
            case 3:
                style = PayStyleWx;
                break;
            case 4:
                style = PayStyleDjq;
                break;
            case 5:
            case 31:
                style = PayStyleGFAlipay;
                m_isAlipayTwo = *code == 31;
                break;
            case 6:
            case 32:
                style = PayStyleGFWx;
                m_isWxpayTwo = *code == 32;
                break;
            case 10:
                style = PayStyleStars;
                break;
            default:
                break;
            }
            // The style chosen on arrival is the first way's row, so it is
            // always one the player sees.
            if (first)
                m_firstSelected = style;
            first = false;
            offer(style);
        }
    }
    // A balance that is missing or no number is shown as unknown, and its
    // way cannot be chosen: the player would pay blind.
    const struct {
        UILabel* label;
        const char* key;
        int places;
        const char* unit;
        uint64_t style;
    } balances[] = { { m_remainPtbL, "ttb", 0, "平台币", PayStylePtb }, { m_remainDjqL, "djq", 2, "元", PayStyleDjq },
        { m_remainXinL, "xingbi", 2, "元", PayStyleStars } };
    for (const auto& balance : balances) {
        const std::optional<std::string> shown = balanceText(reply, balance.key, balance.places);
        Row* row = rowOfStyle(balance.style);
        row->unavailable = !shown;
        if (row->iconBtn)
            row->iconBtn->setEnabled(shown.has_value());
        if (!shown && offered[size_t(row - m_rows)]) {
            const std::optional<std::string> received = replyText(reply, balance.key);
            log(LogLevel::Warning, "PLNewPayVC: the balance %s \"%s\" is no number; that way cannot be chosen",
                balance.key, received.value_or("(none)").c_str());
            if (m_firstSelected == balance.style)
                m_firstSelected = PayStyleNone;
        }
        if (balance.label)
            balance.label->setText("（余额:" + (shown ? *shown + balance.unit : std::string(unknownBalance)) + "）");
    }
    m_discount = PLDiscount::fromReplyText(replyText(reply, "discount"));

    for (size_t i = 0; i < std::size(m_rows); ++i) {
        if (m_rows[i].heightConstraint)
            m_rows[i].heightConstraint->constant = offered[i] ? rowHeight : 0;
    }
    if (m_layout)
        m_layout->applyConstraints();
    initUI();
    setPayStyle(m_firstSelected);
}

void PLNewPayVC::payWaysDidFail()
{
    m_progress.hide();
    setPayStyle(PayStyleAlipay);
}

PLNewPayVC::Row* PLNewPayVC::rowOfStyle(uint64_t style)
{
    for (Row& row : m_rows) {
        if (row.style == style)
            return &row;
    }
    return nullptr;
}

UIButton* PLNewPayVC::iconBtnOfStyle(uint64_t style) const
{
    for (const Row& row : m_rows) {
        if (row.style == style)
            return row.iconBtn;
    }
    return nullptr;
}

const UILayoutConstraint* PLNewPayVC::rowHeightOfStyle(uint64_t style) const
{
    for (const Row& row : m_rows) {
        if (row.style == style)
            return row.heightConstraint;
    }
    return nullptr;
}

void PLNewPayVC::selectRow(uint64_t style, const char* logLine)
{
    log(LogLevel::Info, "%s", logLine);
    if (const Row* row = rowOfStyle(style); row && row->unavailable) {
        log(LogLevel::Warning, "PLNewPayVC: %s has no known balance and cannot be chosen", logLine);
        return;
    }
    setPayStyle(style);
}

void PLNewPayVC::setPayStyle(uint64_t style)
{
    m_payStyle = style;
    if (Row* row = rowOfStyle(style))
        setPayViewWithPayStyleCurrentBtn(style, row->iconBtn);
}

void PLNewPayVC::setPayViewWithPayStyleCurrentBtn(uint64_t style, UIButton* currentBtn)
{
    if (currentBtn == m_selectedIconBtn)
        return;
    showAmountOfStyle(style);
    if (m_selectedIconBtn)
        m_selectedIconBtn->setSelected(false);
    if (currentBtn)
        currentBtn->setSelected(true);
    m_selectedIconBtn = currentBtn;
}

std::string PLNewPayVC::coinsText(const std::string& amount) const
{
    return std::to_string(PLMoney::fromText(amount).value_or(PLMoney()).coins());
}

void PLNewPayVC::showAmountOfStyle(uint64_t style)
{
    const Order& current = vorel::order();
    if (!m_realMoneyL || !m_discountL)
        return;
    if (style == PayStyleDjq || style == PayStyleStars) {
        // Vouchers and star coins get no discount.
        m_realMoneyL->setText(yuan(current.amountAfterCoupon));
        m_discountL->setText("");
        return;
    }
    if (style == PayStylePtb)
        m_realMoneyL->setText(coinsText(current.realAmount) + "平台币");
    else
        m_realMoneyL->setText(yuan(current.realAmount));
    m_discountL->setText(discountLine(m_discount));
}

void PLNewPayVC::goToCoupons()
{
    auto picker = std::make_shared<PLCouponsVC>();
    picker->setMoney(vorel::order().amount);
    std::weak_ptr<int> alive = m_alive;
    picker->setCouponsBlock([this, alive](const PLCouponsModel& coupon) {
        if (!alive.expired() && !m_closed)
            chooseCoupon(coupon);
    });
    presentViewController(std::move(picker), true);
}

void PLNewPayVC::chooseCoupon(const PLCouponsModel& coupon)
{
    Order& current = vorel::order();
    const std::optional<PLMoney> amount = PLMoney::fromText(current.amount);
    const std::optional<PLMoney> value = coupon.value();
    if (!amount || !value) {
        // Never read as "the coupon covers the order": the order stays as it was.
        log(LogLevel::Error, "PLNewPayVC: coupon %s of value \"%s\" cannot be applied", coupon.cid.c_str(),
            coupon.coupon_money.c_str());
        return;
    }
    current.couponId = coupon.cid;
    if (m_couponsBtn)
        m_couponsBtn->setTitle("满" + coupon.pay_money + "减" + coupon.coupon_money);
    const PLMoney afterCoupon = amount->minusAtLeastZero(*value);
    current.amountAfterCoupon = afterCoupon.text();
    current.realAmount = afterCoupon.discounted(m_discount).text();
    if (!m_realMoneyL)
        return;
    if (m_payStyle == PayStylePtb)
        m_realMoneyL->setText(coinsText(current.realAmount) + "平台币");
    else if (m_payStyle == PayStyleDjq || m_payStyle == PayStyleStars)
        m_realMoneyL->setText(yuan(current.amountAfterCoupon));
    else
        m_realMoneyL->setText(yuan(current.realAmount));
}

void PLNewPayVC::doPay()
{
    // Only amounts worked out from valid inputs go out.
    const Order& current = vorel::order();
    if (!PLMoney::fromText(current.realAmount) || !PLMoney::fromText(current.amountAfterCoupon)) {
        log(LogLevel::Error, "PLNewPayVC: no order for the amounts \"%s\" and \"%s\"", current.realAmount.c_str(),
            current.amountAfterCoupon.c_str());
        return;
    }
    if (const Row* row = rowOfStyle(m_payStyle); row && row->unavailable)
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
        goToDjqPay();
        break;
    case PayStyleGFAlipay:
        goToAlipayAppPay();
        break;
    case PayStyleGFWx:
        goToGFWxPay();
        break;
    case PayStyleStars:
        goToXinPay();
        break;
    default:
        break;
    }
}

const PLNewPayVC::Order& PLNewPayVC::startPayStep()
{
    if (m_payBtn)
        m_payBtn->setEnabled(false);
    return vorel::order();
}

template <typename Step> auto PLNewPayVC::whileOpen(Step step)
{
    // Answers of a request sent before the screen closed find nothing to do.
    return [this, alive = std::weak_ptr<int>(m_alive), step = std::move(step)](const auto&... answer) {
        if (!alive.expired() && !m_closed)
            step(answer...);
    };
}

void PLNewPayVC::goToPayWithTypeTitle(const std::string& type, const std::string& title)
{
    const Order& current = startPayStep();
    PLPayAPI::
        doH5PayWithMoneyRealMoneyCidOrderNumberDiscountPayTypeRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
            current.amount, current.realAmount, current.couponId, getOrderNumber(), m_discount.textWithPlaces(2), type,
            current.roleId, current.serverId, current.productName, current.productDesc, current.cpExtend,
            whileOpen([this, title](const NotifyServer& page) { openWebPayPage(page, title, false); }),
            whileOpen([this](const std::string& message) { pageOrderDidFail(message); }));
}

void PLNewPayVC::goToGFWxPay()
{
    const Order& current = startPayStep();
    PLPayAPI::
        doWxPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
            current.amount, current.realAmount, current.couponId, getOrderNumber(), m_discount.textWithPlaces(2),
            current.roleId, current.serverId, current.productName, current.productDesc, current.cpExtend,
            m_isWxpayTwo ? "Wxh5other/h5pay" : "wxh5/h5pay",
            whileOpen([this](const NotifyServer& page) { openWebPayPage(page, "微信支付", true); }),
            whileOpen([this](const std::string& message) { pageOrderDidFail(message); }));
}

void PLNewPayVC::goToAlipayAppPay()
{
    const Order& current = startPayStep();
    PLPayAPI::
        doAlipayAppPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendUrlSuccessFailed(
            current.amount, current.realAmount, current.couponId, getOrderNumber(), m_discount.textWithPlaces(2),
            current.roleId, current.serverId, current.productName, current.productDesc, current.cpExtend,
            m_isAlipayTwo ? "Alipayappother/apppayios" : "Alipayapp/apppayios",
            whileOpen([this](const AlipayInfo& info) {
                PLPayPlug& plug = PLPayPlug::sharedInstance();
                plug.setAlipayInfo(info);
                plug.setPayWay(PLPayPlug::alipayApp);
                plug.doPay(whileOpen([this](uint64_t, const std::string& message,
                                         const std::optional<PLPayError>& error) { alipayDidReturn(message, error); }));
            }),
            whileOpen([this](const std::string& message) { pageOrderDidFail(message); }));
}

void PLNewPayVC::goToPtbPay()
{
    const Order& current = startPayStep();
    PLPayAPI::doPtbPayWithMoneyRealMoneyCidOrderNumberDiscountRoleIdServerIdProductNameProductDescCpExtendSuccessFailed(
        coinsText(current.amount), coinsText(current.realAmount), current.couponId, getOrderNumber(),
        m_discount.textWithPlaces(2), current.roleId, current.serverId, current.productName, current.productDesc,
        current.cpExtend, whileOpen([this](const PtbPay& reply) { balanceOrderDidSucceed(reply.mesage); }),
        whileOpen([this](const std::string& message, const std::string& code) { balanceOrderDidFail(message, code); }));
}

void PLNewPayVC::goToDiscountPay(DiscountOrder send)
{
    const Order& current = startPayStep();
    send(current.amount, current.amountAfterCoupon, current.couponId, current.roleId, current.serverId,
        current.productName, current.productDesc, current.cpExtend,
        whileOpen([this](const DiscountPayWay& reply) { balanceOrderDidSucceed(reply.mesage); }),
        whileOpen([this](const std::string& message, const std::string& code) { balanceOrderDidFail(message, code); }));
}

void PLNewPayVC::goToDjqPay()
{
    goToDiscountPay(&PLPayAPI::doDjqPayWithMoneyRealMoneyCidRoleIdServerIdProductNameProductDescCpExtendSuccessFailed);
}

void PLNewPayVC::goToXinPay()
{
    goToDiscountPay(
        &PLPayAPI::doStarsPayWithMoneyRealMoneyCidRoleIdServerIdProductNameProductDescCpExtendSuccessFailed);
}

void PLNewPayVC::openWebPayPage(const NotifyServer& order, const std::string& title, bool isGFWXH5)
{
    UINavigationController* navigation = navigationController();
    if (!navigation) {
        log(LogLevel::Error, "PLNewPayVC: no container to show the web pay page in");
        pageOrderDidFail(platformServerErrorMessage);
        return;
    }
    auto page = std::make_shared<PLWebPayVC>();
    page->setUrl(order.url.value_or(""));
    page->setIsGFWXH5(isGFWXH5);
    page->setTitle(title);
    page->setWebViewCallBack(whileOpen([this](const PLWebPayVC& left) { webPayDidReturn(left); }));
    m_webPayPage = page.get();
    navigation->pushViewController(std::move(page), true);
}

void PLNewPayVC::pageOrderDidFail(const std::string& message)
{
    if (message == PLPayAPI::settledByCouponMessage) {
        payWithFree();
        return;
    }
    showPayToast(*this, message);
    if (m_payBtn)
        m_payBtn->setEnabled(true);
    answerFailure("无法通知服务器", "3");
}

void PLNewPayVC::balanceOrderDidSucceed(const std::optional<std::string>& message)
{
    // Read before closing: closing clears the amounts, not the callbacks.
    const Order current = vorel::order();
    popAction();
    if (current.success)
        current.success(message.value_or(""), current.amount);
}

void PLNewPayVC::balanceOrderDidFail(const std::string& message, const std::string& code)
{
    showPayToast(*this, message);
    if (m_payBtn)
        m_payBtn->setEnabled(true);
    answerFailure(message, code);
}

void PLNewPayVC::answerFailure(const std::string& message, const std::string& code)
{
    const Order& current = vorel::order();
    if (current.failure)
        current.failure(message, code, current.amount);
}

void PLNewPayVC::payWithFree()
{
    showNotice();
    if (!m_noticeView)
        return;
    m_noticeView->setPayError(std::nullopt);
    m_noticeView->setPayStatus(paidStatus);
    if (m_noticeView->statusL())
        m_noticeView->statusL()->setText(paidStatus);
}

void PLNewPayVC::webPayDidReturn(const PLWebPayVC& page)
{
    // A page already popped may still hear the application come back.
    if (&page != m_webPayPage)
        return;
    m_webPayPage = nullptr;
    if (m_payBtn)
        m_payBtn->setEnabled(true);
    if (UINavigationController* navigation = navigationController();
        navigation && navigation->topViewController() == &page)
        navigation->popViewController(true);
    showNotice();
    if (m_noticeView) {
        m_noticeView->setPayError(PLPayError { failedStatus, 1, std::nullopt });
        m_noticeView->setPayStatus(failedStatus);
        if (m_noticeView->statusL())
            m_noticeView->statusL()->setText(payingLine);
    }
    loadTimer();
}

void PLNewPayVC::alipayDidReturn(const std::string& message, const std::optional<PLPayError>& error)
{
    showNotice();
    if (!m_noticeView)
        return;
    if (!error) {
        // The app's word is not proof of payment: the platform confirms it.
        m_noticeView->setPayError(PLPayError { failedStatus, 1, std::nullopt });
        m_noticeView->setPayStatus(failedStatus);
        if (m_noticeView->statusL())
            m_noticeView->statusL()->setText(payingLine);
        loadTimer();
        return;
    }
    m_noticeView->setPayError(error);
    m_noticeView->setPayStatus(message);
    if (m_noticeView->statusL())
        m_noticeView->statusL()->setText(message);
}

void PLNewPayVC::loadTimer()
{
    pause();
    m_countdown = pollCount - 1;
    const uint64_t poll = ++m_poll;
    std::weak_ptr<int> alive = m_alive;
    m_timer = PLSdkContext::current().runLoop().scheduleTimer(0, pollInterval, [this, alive, poll] {
        if (alive.expired() || poll != m_poll)
            return;
        if (m_countdown < 0) {
            pause();
            return;
        }
        JsonDocument parameters(rapidjson::kObjectType);
        setObjectForField(parameters, ShareVale::sharedInstance().userName(), "z");
        NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
            "Pay/getUserSuccess", parameters,
            [this, alive, poll](const JsonValue& reply) {
                if (!alive.expired())
                    pollDidAnswer(poll, reply);
            },
            [](const platform::URLError& error) {
                log(LogLevel::Warning, "PLNewPayVC: error = %s", error.description.c_str());
            });
        --m_countdown;
    });
}

void PLNewPayVC::pause()
{
    // Replies of this poll still on their way are dropped.
    ++m_poll;
    m_timer.reset();
}

void PLNewPayVC::pollDidAnswer(uint64_t poll, const JsonValue& reply)
{
    if (poll != m_poll || !m_timer || m_closed || !replyStatusIs(reply, "z", 1))
        return;
    pause();
    if (!m_noticeView)
        return;
    m_noticeView->setPayError(std::nullopt);
    m_noticeView->setPayStatus(paidStatus);
    if (m_noticeView->statusL())
        m_noticeView->statusL()->setText(paidStatus);
}

void PLNewPayVC::showNotice()
{
    if (!view())
        return;
    if (!m_noticeView) {
        m_noticeView = PLPayNoticeView::viewFromXib();
        if (!m_noticeView)
            return;
        std::weak_ptr<int> alive = m_alive;
        m_noticeView->setGoToGameBlock(
            [this, alive](const std::optional<PLPayError>& error, const std::string& status) {
                if (!alive.expired())
                    noticeDidAnswer(error, status);
            });
        // The second button also takes the player to the game box's page.
        m_noticeView->setGoToApplyBlock(
            [this, alive](const std::optional<PLPayError>& error, const std::string& status) {
                if (!alive.expired() && noticeDidAnswer(error, status))
                    openGameBoxPage("PLNewPayVC");
            });
    }
    if (!m_coverView)
        m_coverView = std::make_unique<UIView>();
    const CGRect bounds = view()->bounds();
    m_coverView->setFrame(bounds);
    m_coverView->setBackgroundColor(UIColor { 0, 0, 0, 0.2f });
    const CGRect notice = m_noticeView->frame();
    m_noticeView->setFrame(
        { (bounds.width - notice.width) / 2, (bounds.height - notice.height) / 2, notice.width, notice.height });
    m_coverView->addSubview(m_noticeView.get());
    if (UIWindow* top = TSQWindowManager::topWindow())
        top->addSubview(m_coverView.get());
    m_noticeAnswered = false;
}

bool PLNewPayVC::noticeDidAnswer(const std::optional<PLPayError>& error, const std::string& status)
{
    if (m_noticeAnswered)
        return false;
    m_noticeAnswered = true;
    pause();
    if (m_coverView)
        m_coverView->removeFromSuperview();
    const Order current = vorel::order();
    popAction();
    if (error) {
        if (current.failure)
            current.failure(status, "1", current.amount);
    } else if (current.success) {
        current.success(status, current.amount);
    }
    return true;
}

void PLNewPayVC::popAction()
{
    if (m_closed)
        return;
    m_closed = true;
    m_webPayPage = nullptr;
    pause();
    m_progress.hide();
    if (!ShareVale::sharedInstance().isHideSuspend())
        TSQHelperBtn::show();
    Order& current = vorel::order();
    current.realAmount.clear();
    current.amountAfterCoupon.clear();
    current.couponId.reset();
    if (sharedOpenScreen() == this)
        sharedOpenScreen() = nullptr;
    PLBaseVC::popAction();
}

const UILayoutConnectionTable& PLNewPayVC::layoutConnections() const
{
    using VC = PLNewPayVC;
    using Table = UILayoutConnections<VC>;
    static const Table table = [] {
        std::vector<Table::Outlet> outlets { { "productNameL", &VC::m_productNameL }, { "moneyL", &VC::m_moneyL },
            { "realMoneyL", &VC::m_realMoneyL }, { "discountL", &VC::m_discountL }, { "remainPtbL", &VC::m_remainPtbL },
            { "remainDjqL", &VC::m_remainDjqL }, { "remainXinL", &VC::m_remainXinL },
            { "scrollView", &VC::m_scrollView }, { "payBtn", &VC::m_payBtn }, { "couponsBtn", &VC::m_couponsBtn } };
        std::vector<Table::Constraint> constraints { { "infoLeft", &VC::m_infoLeft }, { "typeLeft", &VC::m_typeLeft } };
        // Each way's row: its icon button and the height that shows or hides it.
        for (size_t i = 0; i < std::size(payWays); ++i) {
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

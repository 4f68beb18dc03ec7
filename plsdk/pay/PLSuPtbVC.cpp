/*
 * Runs the shop screen where the player buys platform coins at a preset or typed price, by Alipay
 * or WeChat. The amount comes from m_priceBtn when a preset is chosen; a null m_priceBtn means the
 * text field counts instead. doPay() settles the amount and starts one of two server requests,
 * whose answer leads to the Alipay app or to a pushed web page. Both roads end in paySuccess(),
 * which only fetches the balance again. Answers arrive later, perhaps after the screen has gone,
 * so each callback checks a weak pointer before it touches `this`.
 */
#include "plsdk/pay/PLSuPtbVC.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewClassRegistry.h"
#include "plsdk/core/NSMutableDictionaryHTTP.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/core/UIImageViewExtension.h"
#include "plsdk/core/UIViewExtension.h"
#include "plsdk/pay/PLMoney.h"
#include "plsdk/pay/PLPayAPI.h"
#include "plsdk/pay/PLPayPlug.h"
#include "plsdk/pay/PLWebPayVC.h"
#include "plsdk/pay/PayScreen.h"
#include "rt2/base/Log.h"

namespace vorel {

namespace {

constexpr const char* chosenBorder = "#6137E7";
constexpr UIColor plainBorder { 220 / 255.0f, 220 / 255.0f, 220 / 255.0f, 1 };
constexpr const char* invalidAmountMessage = "请输入有效金额";
// Compared with the text PLPayPlug reports, so it must stay equal to PLPayPlug::successMessage;
// otherwise a paid Alipay order would no longer reload the balance.
constexpr const char* rechargedMessage = "充值成功";

// Below the buy button.
constexpr float contentBottomGap = 20;

// The shop's background, which scrolls its column on a screen too low for
// it: a touch on it ends the typing of an amount.
class PLSuPtbBackground final : public UIScrollView {
public:
    // Only a field inside this view loses the focus. The touch then goes on to UIScrollView, so
    // its own handling still runs.
    void touchesBegan(const std::vector<UITouch>& touches) override
    {
        UITextInputView* editing = UITextInputView::firstResponder();
        if (editing && editing->isDescendantOfView(this))
            editing->resignFirstResponder();
        UIScrollView::touchesBegan(touches);
    }
};

void showMark(UIImageView* mark, bool chosen)
{
    if (mark)
        mark->setImage(PLSDKResources::sdkImageNamed(chosen ? "pli_pay_btnSelectedBg.png" : "pli_pay_btnNormalBg.png"));
}

} // namespace

PLSuPtbVC::PLSuPtbVC() = default;

// The field holds this controller as its delegate and must not call it once it is destroyed.
PLSuPtbVC::~PLSuPtbVC()
{
    if (m_priceF)
        m_priceF->setDelegate(nullptr);
}

// Copies the values into this screen's own document, so the caller's may go. initUI() reads them
// when the view loads, so set them before that.
void PLSuPtbVC::setDataDic(const JsonValue& dataDic)
{
    m_dataDic.CopyFrom(dataDic, m_dataDic.GetAllocator());
}

void PLSuPtbVC::loadView()
{
    // The class must be known before the scene is loaded by name; the check keeps a second shop
    // screen from registering it again.
    UIViewClassRegistry& registry = UIViewClassRegistry::shared();
    if (!registry.hasClass("PLSuPtbBackground"))
        registry.registerClass("PLSuPtbBackground", [] { return std::make_unique<PLSuPtbBackground>(); });
    m_layout = loadPayScene(*this, storyboardName, sceneIdentifier, this);
    // The layout file puts the column on the scroll view itself, where it would not move.
    if (auto* background = dynamic_cast<UIScrollView*>(viewIfLoaded()); background && m_columnView)
        background->contentView().addSubview(m_columnView);
}

void PLSuPtbVC::viewDidLoad()
{
    initUI();
}

void PLSuPtbVC::initUI()
{
    setTitle("平台币充值");
    // Button tags run on from firstPriceTag in the order of pricesArr, so tag minus firstPriceTag
    // is the index of the price.
    for (int64_t tag = firstPriceTag; tag < firstPriceTag + int64_t(pricesArr.size()); ++tag)
        setPriceBorder(priceButtonWithTag(tag), tag == firstPriceTag);
    const bool isObject = m_dataDic.IsObject();
    if (m_iconView && isObject)
        UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(
            *m_iconView, replyTextOrEmpty(m_dataDic, "avatar"), "pl_noPic.png");
    if (m_nameL)
        m_nameL->setText(ShareVale::sharedInstance().userName().value_or(""));
    if (m_ptbL && isObject)
        m_ptbL->setText(replyTextOrEmpty(m_dataDic, "money"));
    if (m_priceF)
        m_priceF->setDelegate(this);
    m_nowBtn = m_alipayBtn;
    if (m_nowBtn)
        m_nowBtn->setSelected(true);
    m_money = pricesArr[0];
    m_priceBtn = priceButtonWithTag(firstPriceTag);
    // Nothing was paid yet: the call only replaces the balance from m_dataDic with a fresh one
    // from the server.
    paySuccess();
}

void PLSuPtbVC::viewDidLayoutSubviews()
{
    // On a screen too low for the column, it scrolls down to the buy button.
    if (auto* background = dynamic_cast<UIScrollView*>(viewIfLoaded()); background && m_columnView) {
        const CGRect column = m_columnView->frame();
        // Recomputed on each layout pass, as the column's frame may change: a column at y 0 and
        // 700 high gives a content height of 720.
        background->setContentSize({ background->bounds().width, column.y + column.height + contentBottomGap });
    }
    // The shadows below are set on the first pass only.
    if (m_isLayout)
        return;
    m_isLayout = true;
    for (UIView* card : { m_moneyView, m_aliView, m_wxView }) {
        if (card)
            UIViewExtension::setShadowWithCornerRadiusShadowRadiusShadowOffset(*card, 5, 5, { 0, 0 });
    }
}

// Searches direct children only; the result is null when no child has the tag or the one found is
// no button, which setPriceBorder() accepts.
UIButton* PLSuPtbVC::priceButtonWithTag(int64_t tag) const
{
    if (!m_priceView)
        return nullptr;
    for (UIView* view : m_priceView->subviews()) {
        if (view->tag() == tag)
            return dynamic_cast<UIButton*>(view);
    }
    return nullptr;
}

void PLSuPtbVC::setPriceBorder(UIButton* button, bool chosen)
{
    if (!button)
        return;
    CALayerStyle style = button->layer();
    style.borderColor = chosen ? UIColorExtension::colorWithHexString(chosenBorder) : plainBorder;
    button->setLayer(style);
}

// A preset replaces a typed amount, so the field is emptied first, even when the tapped button is
// already the chosen one.
void PLSuPtbVC::doSelectedPriceBtn(UIButton& button)
{
    if (m_priceF) {
        m_priceF->resignFirstResponder();
        m_priceF->setText("");
    }
    if (&button == m_priceBtn)
        return;
    // Checked before any state changes, so a button with a stray tag leaves the earlier choice in
    // place.
    const int64_t index = button.tag() - firstPriceTag;
    if (index < 0 || index >= int64_t(pricesArr.size())) {
        log(LogLevel::Error, "PLSuPtbVC: no price for the button tagged %lld", static_cast<long long>(button.tag()));
        return;
    }
    setPriceBorder(&button, true);
    // The old button differs from the new one because of the early return above; otherwise this
    // would wipe the border just set. It is null after typing.
    setPriceBorder(m_priceBtn, false);
    m_priceBtn = &button;
    m_money = pricesArr[size_t(index)];
}

// From here the typed text counts. m_priceBtn stays null, even if the field is left empty, until a
// preset is tapped.
void PLSuPtbVC::textFieldDidBeginEditing(UITextField&)
{
    setPriceBorder(m_priceBtn, false);
    m_priceBtn = nullptr;
}

bool PLSuPtbVC::textFieldShouldReturn(UITextField& field)
{
    field.resignFirstResponder();
    return true;
}

// Any button other than m_alipayBtn counts as WeChat. Without the early return, a second tap on
// the chosen button would deselect it.
void PLSuPtbVC::payTypeBtnClick(UIButton& button)
{
    if (&button == m_nowBtn)
        return;
    button.setSelected(true);
    if (m_nowBtn)
        m_nowBtn->setSelected(false);
    const bool alipay = &button == m_alipayBtn;
    showMark(m_alipayIcon, alipay);
    showMark(m_wxIcon, !alipay);
    m_nowBtn = &button;
}

void PLSuPtbVC::doPay()
{
    if (m_priceF)
        m_priceF->resignFirstResponder();
    if (m_priceBtn) {
        // In range, because m_priceBtn is only ever the first preset or a button that passed the
        // index check in doSelectedPriceBtn().
        m_money = pricesArr[size_t(m_priceBtn->tag() - firstPriceTag)];
    } else {
        // A typed amount: yuan above 0 with at most one place, sent with one.
        const std::optional<PLMoney> typed = PLMoney::fromText(m_priceF ? m_priceF->text() : std::string(), 1);
        if (!typed || !typed->isPositive()) {
            showPayToast(*this, invalidAmountMessage);
            return;
        }
        m_money = typed->textWithPlaces(1);
    }
    // Shown only once the amount is accepted; both answers of either request hide it again.
    m_progress.show(*this);
    if (m_nowBtn == m_alipayBtn)
        buyByAlipay();
    else
        buyByWx();
}

void PLSuPtbVC::buyByAlipay()
{
    const WeakPtr<PLSuPtbVC> weak = m_weakFactory.weakPtr();
    PLPayAPI::doBuyPtbByAlipayWithMoneySuccessFailed(
        m_money,
        [this, weak](const AlipayInfo& info) {
            if (!weak.get())
                return;
            m_progress.hide();
            // The plug is shared and doPay() reads the order at once, so the order must be set
            // first. A later hand-over replaces this callback, which then never runs.
            PLPayPlug& plug = PLPayPlug::sharedInstance();
            plug.setPayWay(PLPayPlug::alipayApp);
            plug.setAlipayInfo(info);
            plug.doPay([this, weak](uint64_t, const std::string& message, const std::optional<PLPayError>&) {
                if (!weak.get())
                    return;
                showPayToast(*this, message);
                if (message == rechargedMessage)
                    paySuccess();
            });
        },
        [this, weak](const std::string& message) {
            if (weak.get())
                purchaseDidFail(message);
        });
}

void PLSuPtbVC::buyByWx()
{
    const WeakPtr<PLSuPtbVC> weak = m_weakFactory.weakPtr();
    PLPayAPI::doBuyPtbByWxWithMoneySuccessFailed(
        m_money,
        [this, weak](const NotifyServer& order) {
            if (!weak.get())
                return;
            m_progress.hide();
            UINavigationController* navigation = navigationController();
            if (!navigation) {
                log(LogLevel::Error, "PLSuPtbVC: no container to show the web pay page in");
                return;
            }
            auto page = std::make_shared<PLWebPayVC>();
            page->setUrl(order.url.value_or(""));
            page->setIsGFWXH5(true);
            page->setTitle("微信支付");
            page->setWebViewCallBack([this, weak](const PLWebPayVC& left) {
                if (weak.get())
                    webPayDidReturn(left);
            });
            // Taken before the move below empties `page`. It serves to recognise the page in
            // webPayDidReturn() and owns nothing.
            m_webPayPage = page.get();
            navigation->pushViewController(std::move(page), true);
        },
        [this, weak](const std::string& message) {
            if (weak.get())
                purchaseDidFail(message);
        });
}

void PLSuPtbVC::purchaseDidFail(const std::string& message)
{
    m_progress.hide();
    showPayToast(*this, message);
}

void PLSuPtbVC::webPayDidReturn(const PLWebPayVC& page)
{
    // A page already popped may still hear the application come back.
    if (&page != m_webPayPage)
        return;
    m_webPayPage = nullptr;
    // The page is popped only while it is on top; if the player already went back, a pop would
    // remove another screen.
    if (UINavigationController* navigation = navigationController();
        navigation && navigation->topViewController() == &page)
        navigation->popViewController(true);
    // Coming back does not prove payment, so no success is shown; the balance tells.
    paySuccess();
}

// Runs later on the main queue, so the screen is checked once before the request and again at the
// reply. There is no failure callback: a failed request leaves the old balance showing.
void PLSuPtbVC::paySuccess()
{
    const WeakPtr<PLSuPtbVC> weak = m_weakFactory.weakPtr();
    PLSdkContext::current().mainQueue().async([this, weak] {
        if (!weak.get())
            return;
        ShareVale& share = ShareVale::sharedInstance();
        JsonDocument parameters(rapidjson::kObjectType);
        setObjectForField(parameters, share.appID(), "z");
        setObjectForField(parameters, share.userName(), "b");
        NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
            "Ttbpay/getTTB", parameters,
            [this, weak](const JsonValue& reply) {
                if (weak.get())
                    balanceDidLoad(reply);
            },
            nullptr);
    });
}

// A reply whose "z" is not 1 changes nothing. Otherwise the new balance also goes to
// m_doRefreshBlock, which therefore hears the first load too, not just purchases.
void PLSuPtbVC::balanceDidLoad(const JsonValue& reply)
{
    if (!reply.IsObject() || !replyStatusIs(reply, "z", 1))
        return;
    const std::string balance = replyTextOrEmpty(reply, "b");
    if (m_ptbL)
        m_ptbL->setText(balance);
    if (m_doRefreshBlock)
        m_doRefreshBlock(balance);
}

const UILayoutConnectionTable& PLSuPtbVC::layoutConnections() const
{
    // Built once and shared by all instances, since it holds member pointers, not objects. The
    // strings must match the names in the layout file.
    static const UILayoutConnections<PLSuPtbVC> table {
        { { "iconView", &PLSuPtbVC::m_iconView }, { "nameL", &PLSuPtbVC::m_nameL }, { "ptbL", &PLSuPtbVC::m_ptbL },
            { "priceView", &PLSuPtbVC::m_priceView }, { "priceF", &PLSuPtbVC::m_priceF },
            { "alipayBtn", &PLSuPtbVC::m_alipayBtn }, { "alipayIcon", &PLSuPtbVC::m_alipayIcon },
            { "wxIcon", &PLSuPtbVC::m_wxIcon }, { "moneyView", &PLSuPtbVC::m_moneyView },
            { "aliView", &PLSuPtbVC::m_aliView }, { "wxView", &PLSuPtbVC::m_wxView },
            { "columnView", &PLSuPtbVC::m_columnView } },
        { { "doSelectedPriceBtn:", &PLSuPtbVC::doSelectedPriceBtn },
            { "payTypeBtnClick:", &PLSuPtbVC::payTypeBtnClick }, { "doPay", &PLSuPtbVC::doPay } }
    };
    return table;
}

} // namespace vorel

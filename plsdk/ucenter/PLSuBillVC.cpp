/*
 * Shows one of three kinds of coin record as a paged list with two tabs. The kind flags choose a
 * row of fixed texts, endpoints and filters; the current tab then decides the list's path, the
 * sign of the amounts and whether the filter menu shows. Switching tabs or picking a filter
 * changes that state first and then triggers a header refresh, whose request takes the filter
 * number from m_flag. The kind must be set before the view loads, because initUI() reads it there.
 */
#include "plsdk/ucenter/PLSuBillVC.h"

#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLSuBillCell.h"
#include "plsdk/ucenter/PLUcenterNibs.h"

namespace vorel {

namespace {

struct BillKind {
    const char* showText;
    const char* title;
    const char* incomePath;
    const char* spendingPath;
    // Order matters here and in the spending list: an entry's place, counted from 1, is what the
    // request sends as "screen". An empty list means that tab has no filter.
    std::vector<std::string> incomeFilters;
    std::vector<std::string> spendingFilters;
};

const BillKind& kindOf(bool isPtb, bool isStars)
{
    static const BillKind platformCoins { "平台币", "平台币明细", "Userexpand/getptblog", "Userexpand/payptblog", {},
        {} };
    static const BillKind starCoins { "星币", "星币明细", "Sdkhome/getstarcoinlog", "Sdkhome/paystarcoinlog",
        { "后台发放", "金币兑换" }, {} };
    static const BillKind vouchers { "代金券", "代金券明细", "Sdkhome/getdjqlog", "Sdkhome/paydjqlog",
        { "后台代充", "金币兑换", "渠道代充" }, { "游戏充值", "代理撤回" } };
    // Platform coins win if both flags are set; vouchers are the default. The entries are static,
    // so the returned reference stays valid.
    return isPtb ? platformCoins : isStars ? starCoins : vouchers;
}

} // namespace

PLSuBillVC::PLSuBillVC()
    : PLPagedListVC({
        .parameters =
            [this] {
                ShareVale& share = ShareVale::sharedInstance();
                JsonDocument body = listParameters(
                    { { "username", share.userName() }, { "appid", share.appID() }, { "type", "ios" } });
                // m_flag is read when the closure runs, so it must be set before a refresh is
                // triggered.
                body.AddMember("screen", m_flag, body.GetAllocator());
                return body;
            },
        .reply = PagedListReply::Wrapped,
        .cell = PLPagedListCell::of<PLSuBillCell>(45,
            [this](PLSuBillCell& bill, size_t row) {
                bill.setDic(dataSource()[row]);
                // Any tab button other than m_oneBtn counts as spending. The sign is set after the
                // row because it is written together with that row's amount.
                bill.setIsGet(m_nowBtn == m_oneBtn);
            }),
    })
{
    // Laid out in whole-screen positions, under the bars.
    setEdgesForExtendedLayout(UIRectEdgeAll);
}

// The members are destroyed before the base class, whose view still holds the scene's top view.
// Both the menu and that view are therefore detached first.
PLSuBillVC::~PLSuBillVC()
{
    if (m_menu)
        m_menu->removeFromSuperview();
    if (m_scene && m_scene->lastTopLevelView())
        m_scene->lastTopLevelView()->removeFromSuperview();
}

// Builds the menu on the first call. Code that only wants to hide it tests m_menu instead, so as
// not to create it for nothing.
PLSuDropMenu& PLSuBillVC::menu()
{
    if (!m_menu) {
        m_menu = std::make_unique<PLSuDropMenu>(CGRect { 0, 0, 100, 30 });
        m_menu->setIdentifier("PLSuBillVC.menu");
        m_menu->setDataSource(this);
        m_menu->setDelegate(this);
        m_menu->setBackgroundColor({ 0, 0, 0, 0 });
        m_menu->setTitle("后台代充");
        m_menu->titleLabel().setFont(UIFont::boldSystemFontOfSize(12));
        m_menu->titleLabel().setTextColor({ 0.33f, 0.33f, 0.33f, 1 });
        m_menu->titleLabel().setTextAlignment(NSTextAlignment::Left);
        m_menu->arrowView().setImage(PLSDKResources::sdkImageNamed("pl_tab_autoArrow.png"));
        m_menu->setOptionFont(UIFont::systemFontOfSize(12));
        m_menu->setOptionTextColor({ 0.33f, 0.33f, 0.33f, 1 });
        m_menu->setOptionBackgroundColor({ 1, 1, 1, 1 });
        m_menu->setSeparatorColor({ 240 / 255.f, 240 / 255.f, 240 / 255.f, 1 });
        m_menu->setOptionIconSize({ 1, 1 });
    }
    return *m_menu;
}

void PLSuBillVC::viewDidLoad()
{
    PLPagedListVC::viewDidLoad();
    initUI();
}

void PLSuBillVC::initUI()
{
    view()->setBackgroundColor({ 250 / 255.f, 250 / 255.f, 250 / 255.f, 1 });
    // Loading with this controller as owner fills the outlets listed in layoutConnections(). They
    // may stay null, hence the checks before each use.
    m_scene = PLUcenterNibs::loadScene(sceneIdentifier, *this);
    // Index 0 puts the scene's view behind the subviews already there.
    if (m_scene && m_scene->lastTopLevelView())
        view()->insertSubviewAtIndex(m_scene->lastTopLevelView(), 0);
    const BillKind& kind = kindOf(m_isPtb, m_isStars);
    if (m_showL)
        m_showL->setText(kind.showText);
    navTitleL()->setText(kind.title);
    navTitleL()->sizeToFit();
    m_menuArr = kind.incomeFilters;
    // The path has to be in place before startList() below.
    listConfig().path = kind.incomePath;
    // The screen opens on the income tab. This must follow the scene load, which sets m_oneBtn.
    m_nowBtn = m_oneBtn;
    if (!m_menuArr.empty()) {
        menu().setTitle(m_menuArr.front());
        if (m_bgView)
            m_bgView->addSubview(&menu());
    }
    tableView().setBackgroundColor({ 0, 0, 0, 0 });
    addRechargeButton();
    startList();
}

void PLSuBillVC::addRechargeButton()
{
    // Tested once, while the view loads; a block set later adds no button.
    if (!m_rechargeBlock)
        return;
    auto button = std::make_shared<UIButton>(CGRect { 0, 0, 50, 25 });
    button->setIdentifier("PLSuBillVC.recharge");
    button->setTitle("充值");
    // As the bookings' bar button: the kit's bold for a medium weight.
    button->setTitleFont(UIFont::boldSystemFontOfSize(14));
    button->setTitleColor(UIColorExtension::colorWithHexString("#333333"));
    button->setTouchUpInside([this](UIButton&) { m_rechargeBlock(); });
    // The bar item takes over the button, so no field is needed to keep it.
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withOwnedCustomView(std::move(button)));
}

void PLSuBillVC::viewWillLayoutSubviews()
{
    if (m_indicator && m_oneBtn)
        m_indicator->setCenter({ m_oneBtn->center().x, m_indicator->center().y });
    const CGRect box = view()->bounds();
    // The list starts 5 points below the bar. If the bar ends at 100, top is 105 and the list
    // takes the remaining height; without a bar it starts at 5.
    const float top = (m_bgView ? m_bgView->frame().y + m_bgView->frame().height : 0) + 5;
    tableView().setFrame({ 16, top, box.width - 32, box.height - top });
}

// Hiding never creates the menu. Showing creates it if needed and attaches it to the bar unless it
// is already there.
void PLSuBillVC::showMenu(bool shown)
{
    if (!shown) {
        if (m_menu)
            m_menu->setHidden(true);
        return;
    }
    menu().setHidden(false);
    if (m_bgView && menu().superview() != m_bgView)
        m_bgView->addSubview(&menu());
}

void PLSuBillVC::doTypeBtnClick(UIButton& sender)
{
    // A tap on the current tab changes nothing and sends no request.
    if (&sender == m_nowBtn)
        return;
    if (m_indicator)
        m_indicator->setCenter({ sender.center().x, m_indicator->center().y });
    m_nowBtn = &sender;
    const BillKind& kind = kindOf(m_isPtb, m_isStars);
    // Vouchers have a filter on both tabs, star coins on income only, platform coins on neither.
    // Going to spending with vouchers sets the path to "Sdkhome/paydjqlog" and the title to
    // "游戏充值". With star coins the menu is hidden there and m_menuArr keeps the income entries.
    if (&sender == m_oneBtn) {
        showMenu(!m_isPtb);
        listConfig().path = kind.incomePath;
        if (!m_isPtb)
            m_menuArr = kind.incomeFilters;
    } else {
        showMenu(!m_isPtb && !m_isStars);
        listConfig().path = kind.spendingPath;
        if (!m_isPtb && !m_isStars)
            m_menuArr = kind.spendingFilters;
    }
    // With an empty list menu() is not called, as that would create it.
    if (!m_menuArr.empty())
        menu().setTitle(m_menuArr.front());
    // Each switch starts at the first filter, matching the title just set. Path and flag must both
    // be ready before the refresh.
    m_flag = 1;
    tableViewDidTriggerHeaderRefresh();
}

std::string PLSuBillVC::titleForOptionAtIndex(PLSuDropMenu&, int64_t index)
{
    // An index outside the list gives an empty title instead of reading past the end.
    return index >= 0 && size_t(index) < m_menuArr.size() ? m_menuArr[size_t(index)] : std::string();
}

void PLSuBillVC::dropMenuDidSelectOptionAtIndex(PLSuDropMenu&, int64_t index)
{
    // Options count from 0 and the request from 1: picking "渠道代充", index 2 of the voucher income
    // list, sends 3.
    m_flag = index + 1;
    tableViewDidTriggerHeaderRefresh();
}

const UILayoutConnectionTable& PLSuBillVC::layoutConnections() const
{
    static const UILayoutConnections<PLSuBillVC> table {
        { { "showL", &PLSuBillVC::m_showL }, { "bgView", &PLSuBillVC::m_bgView }, { "oneBtn", &PLSuBillVC::m_oneBtn },
            { "indicator", &PLSuBillVC::m_indicator } },
        { { "doTypeBtnClick:", &PLSuBillVC::doTypeBtnClick } }
    };
    return table;
}

} // namespace vorel

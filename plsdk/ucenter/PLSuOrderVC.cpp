#include "plsdk/ucenter/PLSuOrderVC.h"

#include "platform/uikit/UIBarMetrics.h"
#include "platform/uikit/UINavigationController.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLSuMyOrderVC.h"
#include "plsdk/ucenter/PLSuOrderCell.h"
#include "plsdk/ucenter/PLUcenterNibs.h"

namespace vorel {

void PLSuBookingListVC::setUpList(const char* title)
{
    navTitleL()->setText(title);
    navTitleL()->sizeToFit();
    tableView().registerNib(PLUcenterNibs::nibPath(PLSuOrderCell::identifier), PLSuOrderCell::identifier,
        [] { return std::make_unique<PLSuOrderCell>(PLSuOrderCell::identifier); });
    tableView().setRowHeight(90);
    tableViewDidTriggerHeaderRefresh();
}

void PLSuBookingListVC::viewWillLayoutSubviews()
{
    const float top = UIBarMetrics::current().topBarHeight;
    const CGRect box = view()->bounds();
    tableView().setFrame({ 0, top, box.width, box.height - top });
}

UITableViewCell* PLSuBookingListVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(PLSuOrderCell::identifier);
    auto* order = dynamic_cast<PLSuOrderCell*>(cell);
    if (order && indexPath.row >= 0 && size_t(indexPath.row) < dataSource().size())
        order->setModel(PLSuOrderModel::fromDictionary(dataSource()[size_t(indexPath.row)]));
    return cell;
}

void PLSuBookingListVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath)
{
    openGameBoxPage("PLSuBookingListVC");
}

namespace {

JsonDocument bookingParameters()
{
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    body.AddMember("username", JsonValue(share.userName().value_or("").c_str(), allocator), allocator);
    body.AddMember("type", "ios", allocator);
    body.AddMember("cpsId", JsonValue(share.chanelid().value_or("").c_str(), allocator), allocator);
    return body;
}

} // namespace

void PLSuBookingListVC::tableViewDidTriggerHeaderRefresh()
{
    loadFirstPage(m_path, bookingParameters(), PagedListReply::Flat);
}

void PLSuBookingListVC::tableViewDidTriggerFooterRefresh()
{
    loadNextPage(m_path, bookingParameters(), PagedListReply::Flat);
}

PLSuOrderVC::PLSuOrderVC()
    : PLSuBookingListVC(path)
{
}

PLSuOrderVC::~PLSuOrderVC()
{
    if (m_navBtn)
        m_navBtn->removeFromSuperview();
}

UIButton& PLSuOrderVC::navBtn()
{
    if (!m_navBtn) {
        m_navBtn = std::make_unique<UIButton>(CGRect { 0, 0, 80, 25 });
        m_navBtn->setIdentifier("PLSuOrderVC.navBtn");
        m_navBtn->setTitle("我的预约");
        // The UI kit's fonts have no medium weight: bold is the nearest.
        m_navBtn->setTitleFont(UIFont::boldSystemFontOfSize(14));
        m_navBtn->setTitleColor(UIColorExtension::colorWithHexString("#333333"));
        m_navBtn->setTouchUpInside([this](UIButton&) { goToMyOrderVc(); });
    }
    return *m_navBtn;
}

void PLSuOrderVC::viewDidLoad()
{
    PLSuBookingListVC::viewDidLoad();
    m_navBtnHolder = std::make_unique<UIView>(navBtn().bounds());
    m_navBtnHolder->addSubview(&navBtn());
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView = m_navBtnHolder.get();
    navigationItem().setRightBarButtonItem(item);
    setUpList("游戏预约");
}

void PLSuOrderVC::goToMyOrderVc()
{
    if (UINavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_shared<PLSuMyOrderVC>(), true);
}

} // namespace vorel

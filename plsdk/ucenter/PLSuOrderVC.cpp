/*
 * Gives the two booking lists their common request, cells and row tap, and builds the screen of
 * bookable games on top of them. Each subclass passes its own path and, once the base
 * viewDidLoad() has run, calls setUpList() to set the title and start loading. The bookable-games
 * screen also puts a button in the navigation bar that pushes the player's own bookings.
 */
#include "plsdk/ucenter/PLSuOrderVC.h"

#include "platform/uikit/UIBarMetrics.h"
#include "platform/uikit/UINavigationController.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLSuMyOrderVC.h"
#include "plsdk/ucenter/PLSuOrderCell.h"

namespace vorel {

PLSuBookingListVC::PLSuBookingListVC(const char* path)
    : PLPagedListVC({
        .path = path,
        .parameters =
            [] {
                // Read at each run, so a request carries the user name held at that time.
                ShareVale& share = ShareVale::sharedInstance();
                return listParameters(
                    { { "username", share.userName() }, { "type", "ios" }, { "cpsId", share.chanelid() } });
            },
        .cell = PLPagedListCell::of<PLSuOrderCell>(90,
            [this](
                PLSuOrderCell& cell, size_t row) { cell.setModel(PLSuOrderModel::fromDictionary(dataSource()[row])); }),
        .tableFrame =
            [](const CGRect& box) {
                // With a 64-point bar and a box 480 high, the table starts at 64 and is 416 high.
                const float top = UIBarMetrics::current().topBarHeight;
                return CGRect { 0, top, box.width, box.height - top };
            },
    })
{
    // Laid out in whole-screen positions, under the bars.
    setEdgesForExtendedLayout(UIRectEdgeAll);
}

void PLSuBookingListVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath)
{
    openGameBoxPage("PLSuBookingListVC");
}

void PLSuBookingListVC::setUpList(const char* title)
{
    navTitleL()->setText(title);
    navTitleL()->sizeToFit();
    startList();
}

PLSuOrderVC::PLSuOrderVC()
    : PLSuBookingListVC(path)
{
}

PLSuOrderVC::~PLSuOrderVC()
{
    // The button sits in m_navBtnHolder, which is destroyed before m_navBtn because it is declared
    // later; the button is taken out while both still exist.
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
    // The holder takes the button's 80 by 25 bounds, so the bar item has the button's size.
    m_navBtnHolder = std::make_unique<UIView>(navBtn().bounds());
    m_navBtnHolder->addSubview(&navBtn());
    auto item = std::make_shared<UIBarButtonItem>();
    // The item gets a plain pointer, which is why the holder is kept as a member and not as a
    // local.
    item->customView = m_navBtnHolder.get();
    navigationItem().setRightBarButtonItem(item);
    setUpList("游戏预约");
}

void PLSuOrderVC::goToMyOrderVc()
{
    // Outside a navigation controller the tap does nothing.
    if (UINavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_shared<PLSuMyOrderVC>(), true);
}

} // namespace vorel

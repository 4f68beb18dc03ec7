/*
 * Sets up a paged list of activities by passing the base class callbacks: one builds the request's
 * parameters, one fills a cell, one sizes the table and one opens the tapped row. Both the cell
 * and the tap read the same dataSource() by row index. viewDidLoad starts the list once the views
 * are ready.
 */
#include "plsdk/ucenter/PLActivityVC.h"

#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLActivityCell.h"
#include "plsdk/ucenter/PLRowWebPage.h"

namespace vorel {

PLActivityVC::PLActivityVC()
    : PLPagedListVC({
        .path = listPath,
        .parameters =
            [] {
                // Read when the lambda runs, not when the page is built.
                ShareVale& share = ShareVale::sharedInstance();
                return listParameters({ { "username", share.userName() }, { "gid", share.gameID() },
                    { "cpsId", share.chanelid() }, { "appid", share.appID() }, { "type", "ios" } });
            },
        .pullToRefresh = true,
        .cell = PLPagedListCell::of<PLActivityCell>(UITableView::automaticDimension,
            [this](PLActivityCell& cell, size_t row) { cell.setDic(dataSource()[row]); }),
        .empty = PLPagedListEmpty { "PLActivityVC.empty", emptyText },
        .tableFrame =
            [](const CGRect& box) {
                return CGRect { 0, 0, box.width, box.height };
            },
        .select = [this](size_t row) { pushRowWebPage(*this, dataSource()[row]); },
    })
{
}

PLActivityVC::~PLActivityVC() = default;

void PLActivityVC::viewDidLoad()
{
    PLPagedListVC::viewDidLoad();
    // Both backgrounds are clear so that what lies behind the page shows through.
    view()->setBackgroundColor({ 0, 0, 0, 0 });
    tableView().setBackgroundColor({ 0, 0, 0, 0 });
    startList();
}

} // namespace vorel

/*
 * Sets up the paged list it inherits from with a configuration: the endpoint, the request fields,
 * the cell, the empty state and the tap action. The closures read rows from dataSource() by index,
 * so a row must still be in the list when they run.
 */
#include "plsdk/ucenter/PLStrategyVC.h"

#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLRowWebPage.h"
#include "plsdk/ucenter/PLStrategyCell.h"

namespace vorel {

PLStrategyVC::PLStrategyVC()
    : PLPagedListVC({
        .path = listPath,
        .parameters =
            [] {
                // The account and game values are read when the closure runs, not when the screen
                // is built.
                ShareVale& share = ShareVale::sharedInstance();
                return listParameters({ { "username", share.userName() }, { "gid", share.gameID() },
                    { "cpsId", share.chanelid() }, { "type", "ios" }, { "appid", share.appID() } });
            },
        .cell = PLPagedListCell::of<PLStrategyCell>(
            rowHeight, [this](PLStrategyCell& cell, size_t row) { cell.setDic(dataSource()[row]); }),
        .empty = PLPagedListEmpty { "PLStrategyVC.empty", emptyText, true },
        .tableFrame = [](const CGRect& box) { return box; },
        .select = [this](size_t row) { pushRowWebPage(*this, dataSource()[row]); },
    })
{
}

PLStrategyVC::~PLStrategyVC() = default;

void PLStrategyVC::viewDidLoad()
{
    PLPagedListVC::viewDidLoad();
    view()->setBackgroundColor({ 0, 0, 0, 0 });
    tableView().setBackgroundColor({ 0, 0, 0, 0 });
    // Comes last, once the base has built its views and the backgrounds are set.
    startList();
}

} // namespace vorel

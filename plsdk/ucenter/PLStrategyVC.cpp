#include "plsdk/ucenter/PLStrategyVC.h"

#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLRowWebPage.h"
#include "plsdk/ucenter/PLStrategyCell.h"
#include "plsdk/ucenter/PLUcenterNibs.h"

namespace vorel {

PLStrategyVC::PLStrategyVC() = default;

PLStrategyVC::~PLStrategyVC() = default;

PLEmptyListView& PLStrategyVC::tempView()
{
    if (!m_tempView)
        m_tempView = std::make_unique<PLEmptyListView>("PLStrategyVC.empty", emptyText);
    return *m_tempView;
}

void PLStrategyVC::viewDidLoad()
{
    PLRefreshViewController::viewDidLoad();
    initUI();
}

void PLStrategyVC::initUI()
{
    view()->setBackgroundColor({ 0, 0, 0, 0 });
    tableView().registerNib(PLUcenterNibs::nibPath(PLStrategyCell::identifier), PLStrategyCell::identifier,
        [] { return std::make_unique<PLStrategyCell>(PLStrategyCell::identifier); });
    tableView().setRowHeight(rowHeight);
    tableView().setBackgroundColor({ 0, 0, 0, 0 });
    tableViewDidTriggerHeaderRefresh();
}

void PLStrategyVC::viewWillLayoutSubviews()
{
    tableView().setFrame(view()->bounds());
    if (m_tempView)
        m_tempView->placeIn(tableView());
}

JsonDocument PLStrategyVC::parameters() const
{
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    const auto add = [&](const char* key, const std::optional<std::string>& value) {
        body.AddMember(JsonValue(key, allocator), JsonValue(value.value_or("").c_str(), allocator), allocator);
    };
    add("username", share.userName());
    add("gid", share.gameID());
    add("cpsId", share.chanelid());
    add("type", "ios");
    add("appid", share.appID());
    return body;
}

void PLStrategyVC::tableViewDidTriggerHeaderRefresh()
{
    loadFirstPage(listPath, parameters(), PagedListReply::Flat);
}

void PLStrategyVC::tableViewDidTriggerFooterRefresh()
{
    loadNextPage(listPath, parameters(), PagedListReply::Flat);
}

void PLStrategyVC::tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload)
{
    // Right after a first page replaced the rows: the empty view shows when there are none.
    if (isHeader && reload) {
        if (dataSource().empty()) {
            PLEmptyListView& empty = tempView();
            if (empty.superview() != &tableView())
                tableView().addSubview(&empty);
            empty.placeIn(tableView());
        } else if (m_tempView) {
            m_tempView->removeFromSuperview();
        }
    }
    PLRefreshViewController::tableViewDidFinishTriggerHeaderReload(isHeader, reload);
}

UITableViewCell* PLStrategyVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(PLStrategyCell::identifier);
    auto* article = dynamic_cast<PLStrategyCell*>(cell);
    if (article && indexPath.row >= 0 && size_t(indexPath.row) < dataSource().size())
        article->setDic(dataSource()[size_t(indexPath.row)]);
    return cell;
}

void PLStrategyVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath)
{
    if (indexPath.row >= 0 && size_t(indexPath.row) < dataSource().size())
        pushRowWebPage(*this, dataSource()[size_t(indexPath.row)]);
}

} // namespace vorel

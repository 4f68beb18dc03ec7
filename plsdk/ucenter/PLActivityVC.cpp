#include "plsdk/ucenter/PLActivityVC.h"

#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLActivityCell.h"
#include "plsdk/ucenter/PLRowWebPage.h"
#include "plsdk/ucenter/PLUcenterNibs.h"

namespace vorel {

PLActivityVC::~PLActivityVC() = default;

PLEmptyListView& PLActivityVC::tempView()
{
    if (!m_tempView)
        m_tempView = std::make_unique<PLEmptyListView>("PLActivityVC.empty", emptyText);
    return *m_tempView;
}

void PLActivityVC::viewDidLoad()
{
    PLRefreshViewController::viewDidLoad();
    initUI();
}

void PLActivityVC::initUI()
{
    view()->setBackgroundColor({ 0, 0, 0, 0 });
    tableView().setBackgroundColor({ 0, 0, 0, 0 });
    tableView().registerNib(PLUcenterNibs::nibPath(PLActivityCell::identifier), PLActivityCell::identifier,
        [] { return std::make_unique<PLActivityCell>(PLActivityCell::identifier); });
    tableView().setRowHeight(UITableView::automaticDimension);
    setShowRefreshHeader(true);
    tableViewDidTriggerHeaderRefresh();
}

void PLActivityVC::viewWillLayoutSubviews()
{
    const CGRect box = view()->bounds();
    tableView().setFrame({ 0, 0, box.width, box.height });
    tempView().placeIn(tableView());
}

JsonDocument PLActivityVC::parameters() const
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
    add("appid", share.appID());
    add("type", std::string("ios"));
    return body;
}

void PLActivityVC::tableViewDidTriggerHeaderRefresh()
{
    loadFirstPage(listPath, parameters(), PagedListReply::Flat);
}

void PLActivityVC::tableViewDidTriggerFooterRefresh()
{
    loadNextPage(listPath, parameters(), PagedListReply::Flat);
}

void PLActivityVC::tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload)
{
    // A first page that arrived (the only load finishing as a reloading
    // header) decides whether the empty state shows.
    if (isHeader && reload && view()) {
        if (dataSource().empty()) {
            if (tempView().superview() != view())
                view()->addSubview(&tempView());
            tempView().placeIn(tableView());
        } else {
            tempView().removeFromSuperview();
        }
    }
    PLRefreshViewController::tableViewDidFinishTriggerHeaderReload(isHeader, reload);
}

UITableViewCell* PLActivityVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(PLActivityCell::identifier);
    auto* activity = dynamic_cast<PLActivityCell*>(cell);
    if (activity && indexPath.row >= 0 && size_t(indexPath.row) < dataSource().size())
        activity->setDic(dataSource()[size_t(indexPath.row)]);
    return cell;
}

void PLActivityVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath)
{
    if (indexPath.row >= 0 && size_t(indexPath.row) < dataSource().size())
        pushRowWebPage(*this, dataSource()[size_t(indexPath.row)]);
}

} // namespace vorel

#include "plsdk/ucenter/PLStrategyVC.h"

#include "platform/uikit/UINavigationController.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/ucenter/PLStrategyCell.h"
#include "plsdk/ucenter/PLUcenterNibs.h"

namespace vorel {

PLStrategyVC::PLStrategyVC() = default;

PLStrategyVC::~PLStrategyVC()
{
    if (m_tempView) {
        m_tempLabel->removeFromSuperview();
        m_tempPic->removeFromSuperview();
        m_tempView->removeFromSuperview();
    }
}

UIView& PLStrategyVC::tempView()
{
    if (!m_tempView) {
        m_tempView = std::make_unique<UIView>(CGRect { 0, 0, 200, 120 });
        m_tempView->setIdentifier("PLStrategyVC.empty");
        m_tempView->setBackgroundColor({ 0, 0, 0, 0 });
        m_tempPic = std::make_unique<UIImageView>(
            CGRect { 40, 0, 120, 95 }, PLSDKResources::sdkImageNamed("pl_tab_noPic.png"));
        m_tempView->addSubview(m_tempPic.get());
        m_tempLabel = std::make_unique<UILabel>(CGRect { 0, 100, 200, 20 });
        m_tempLabel->setText(emptyText);
        m_tempLabel->setTextColor({ 1 / 3.f, 1 / 3.f, 1 / 3.f, 1 });
        m_tempLabel->setTextAlignment(NSTextAlignment::Center);
        m_tempLabel->setFont(UIFont::systemFontOfSize(14));
        m_tempView->addSubview(m_tempLabel.get());
    }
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
    if (m_tempView) {
        const CGSize table = tableView().frame().size();
        m_tempView->setCenter({ table.width / 2, table.height / 2 });
    }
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
            UIView& empty = tempView();
            if (empty.superview() != &tableView())
                tableView().addSubview(&empty);
            const CGSize table = tableView().frame().size();
            empty.setCenter({ table.width / 2, table.height / 2 });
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
    if (indexPath.row < 0 || size_t(indexPath.row) >= dataSource().size())
        return;
    UINavigationController* navigation = navigationController();
    if (!navigation)
        return;
    auto page = std::make_shared<PLSuWebVC>();
    page->setName("");
    page->setUrl(replyTextOrEmpty(dataSource()[size_t(indexPath.row)], "openurl"));
    page->setIsShowSuperVc(true);
    navigation->pushViewController(page, true);
}

} // namespace vorel

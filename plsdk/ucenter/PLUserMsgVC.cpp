// Replies hold the screen's liveness token weakly: a reply to a screen that
// went does nothing.
#include "plsdk/ucenter/PLUserMsgVC.h"

#include "platform/uikit/UIBarMetrics.h"
#include "platform/uikit/UINavigationController.h"
#include "plsdk/core/PLPagedListPage.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "plsdk/ucenter/PLUcenterNibs.h"
#include "plsdk/ucenter/PLUserMsgCell.h"

#include <limits>

namespace vorel {

PLUserMsgVC::PLUserMsgVC()
{
    // Laid out in whole-screen positions, under the bars.
    setEdgesForExtendedLayout(UIRectEdgeAll);
}

void PLUserMsgVC::viewDidLoad()
{
    PLRefreshViewController::viewDidLoad();
    initUI();
}

void PLUserMsgVC::initUI()
{
    navTitleL()->setText("消息中心");
    navTitleL()->sizeToFit();
    const float top = UIBarMetrics::current().topBarHeight;
    const CGRect box = view()->bounds();
    tableView().setFrame({ 0, top, box.width, box.height - top });
    tableView().registerNib(PLUcenterNibs::nibPath(PLUserMsgCell::identifier), PLUserMsgCell::identifier,
        [] { return std::make_unique<PLUserMsgCell>(PLUserMsgCell::identifier); });
    tableView().setRowHeight(82);
    tableViewDidTriggerHeaderRefresh();
}

void PLUserMsgVC::tableViewDidTriggerHeaderRefresh()
{
    request(1, true);
}

void PLUserMsgVC::tableViewDidTriggerFooterRefresh()
{
    // Moved on before the request: a failure leaves it there.
    if (page() < std::numeric_limits<int32_t>::max())
        setPage(page() + 1);
    request(page(), false);
}

void PLUserMsgVC::request(int32_t pageCode, bool isHeader)
{
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    body.AddMember("username", JsonValue(share.userName().value_or("").c_str(), allocator), allocator);
    body.AddMember("channel", JsonValue(share.chanelid().value_or("").c_str(), allocator), allocator);
    body.AddMember("pagecode", pageCode, allocator);
    std::weak_ptr<const char> alive = m_alive;
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        listPath, body,
        [this, alive, isHeader](const JsonValue& reply) {
            if (!alive.expired())
                pageArrived(reply, isHeader);
        },
        [this, alive, isHeader](const platform::URLError&) {
            if (!alive.expired())
                tableViewDidFinishTriggerHeaderReload(isHeader, false);
        });
}

void PLUserMsgVC::pageArrived(const JsonValue& reply, bool isHeader)
{
    const auto member = [&](const char* key) -> const JsonValue* {
        if (!reply.IsObject())
            return nullptr;
        auto found = reply.FindMember(key);
        return found == reply.MemberEnd() ? nullptr : &found->value;
    };
    if (isHeader && !replyStatusIs(reply, "a", 1)) {
        // The load stays open as it was: only the server's word is shown.
        if (view())
            TSQMessage::showMessageWithSuperView(replyText(reply, "b"), *view(), PLSdkContext::current().runLoop());
        return;
    }
    if (isHeader)
        m_messages.clear();
    if (const JsonValue* rows = member("c"); rows && rows->IsArray()) {
        for (const JsonValue& row : rows->GetArray())
            m_messages.push_back(PLUserMsgModel::fromDictionary(row));
    }
    setPage(PLPagedListPage::integerOf(member("nowpage")));
    if (isHeader) {
        setTotalPage(PLPagedListPage::integerOf(member("allnum")));
        setShowRefreshFooter(true);
    }
    tableViewDidFinishTriggerHeaderReload(isHeader, true);
}

UITableViewCell* PLUserMsgVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(PLUserMsgCell::identifier);
    auto* message = dynamic_cast<PLUserMsgCell*>(cell);
    if (message && indexPath.row >= 0 && size_t(indexPath.row) < m_messages.size())
        message->setModel(m_messages[size_t(indexPath.row)]);
    return cell;
}

void PLUserMsgVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath)
{
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_messages.size())
        return;
    const PLUserMsgModel model = m_messages[size_t(indexPath.row)];
    if (UINavigationController* navigation = navigationController()) {
        auto page = std::make_shared<PLSuWebVC>();
        page->setName(model.title);
        page->setUrl(model.url);
        page->setIsShowSuperVc(true);
        navigation->pushViewController(page, true);
    }
    if (!model.isRead())
        readNewsWithModelIndexPath(model, indexPath);
}

void PLUserMsgVC::readNewsWithModelIndexPath(const PLUserMsgModel& model, NSIndexPath indexPath)
{
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    body.AddMember("id", model.msgId, allocator);
    body.AddMember(
        "username", JsonValue(ShareVale::sharedInstance().userName().value_or("").c_str(), allocator), allocator);
    std::weak_ptr<const char> alive = m_alive;
    const int64_t msgId = model.msgId;
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        readPath, body,
        [this, alive, msgId, indexPath](const JsonValue& reply) {
            if (alive.expired() || !replyStatusIs(reply, "a", 1))
                return;
            // A reload meanwhile may have put another message in that row: it stays as it is.
            const size_t row = size_t(indexPath.row);
            if (row >= m_messages.size() || m_messages[row].msgId != msgId)
                return;
            // assign(1, …): GCC 12 warns falsely on assigning a literal here.
            m_messages[row].status.assign(1, '1');
            tableView().reloadRowsAtIndexPaths({ indexPath });
            if (m_refreshBlock)
                m_refreshBlock();
        },
        [](const platform::URLError&) {});
}

} // namespace vorel

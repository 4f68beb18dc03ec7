// Replies hold the screen weakly: a reply to a screen that went does nothing.
#include "plsdk/ucenter/PLUserMsgVC.h"

#include "platform/uikit/UIBarMetrics.h"
#include "platform/uikit/UINavigationController.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "plsdk/ucenter/PLUserMsgCell.h"

#include <algorithm>

namespace vorel {

PLUserMsgVC::PLUserMsgVC()
    : PLPagedListVC({
        .path = listPath,
        .parameters =
            [] {
                ShareVale& share = ShareVale::sharedInstance();
                return listParameters({ { "username", share.userName() }, { "channel", share.chanelid() } });
            },
        .reply = PagedListReply::StatusAndRows,
        .cell = PLPagedListCell::of<PLUserMsgCell>(82,
            [this](PLUserMsgCell& message, size_t row) {
                if (row < m_messages.size())
                    message.setModel(m_messages[row]);
            }),
        // Below the bar, at each layout: the list follows a resized window.
        .tableFrame =
            [](const CGRect& box) {
                const float top = UIBarMetrics::current().topBarHeight;
                return CGRect { 0, top, box.width, std::max(0.f, box.height - top) };
            },
        // The messages follow the rows; those kept keep their read marks.
        .rowsChanged =
            [this](bool restart) {
                if (restart)
                    m_messages.clear();
                for (size_t row = m_messages.size(); row < dataSource().size(); ++row)
                    m_messages.push_back(PLUserMsgModel::fromDictionary(dataSource()[row]));
            },
        .select = [this](size_t row) { openMessage(row); },
    })
{
    // Laid out in whole-screen positions, under the bars.
    setEdgesForExtendedLayout(UIRectEdgeAll);
}

void PLUserMsgVC::viewDidLoad()
{
    PLPagedListVC::viewDidLoad();
    initUI();
}

void PLUserMsgVC::initUI()
{
    navTitleL()->setText("消息中心");
    navTitleL()->sizeToFit();
    startList();
}

void PLUserMsgVC::openMessage(size_t row)
{
    if (row >= m_messages.size())
        return;
    const PLUserMsgModel model = m_messages[row];
    if (UINavigationController* navigation = navigationController()) {
        auto page = std::make_shared<PLSuWebVC>();
        page->setName(model.title);
        page->setUrl(model.url);
        page->setIsShowSuperVc(true);
        navigation->pushViewController(page, true);
    }
    if (!model.isRead())
        readNewsWithModelIndexPath(model, { 0, int64_t(row) });
}

void PLUserMsgVC::readNewsWithModelIndexPath(const PLUserMsgModel& model, NSIndexPath indexPath)
{
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    body.AddMember("id", model.msgId, allocator);
    body.AddMember(
        "username", JsonValue(ShareVale::sharedInstance().userName().value_or("").c_str(), allocator), allocator);
    const int64_t msgId = model.msgId;
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        readPath, body,
        [weak = m_weakFactory.weakPtr(), msgId, indexPath](const JsonValue& reply) {
            if (auto* screen = weak.get(); screen && replyStatusIs(reply, "a", 1))
                screen->messageRead(msgId, indexPath);
        },
        [](const platform::URLError&) {});
}

void PLUserMsgVC::messageRead(int64_t msgId, NSIndexPath indexPath)
{
    // A reload meanwhile may have put another message in that row: it stays as it is.
    const size_t row = size_t(indexPath.row);
    if (row >= m_messages.size() || m_messages[row].msgId != msgId)
        return;
    // assign(1, …): GCC 12 warns falsely on assigning a literal here.
    m_messages[row].status.assign(1, '1');
    tableView().reloadRowsAtIndexPaths({ indexPath });
    if (m_refreshBlock)
        m_refreshBlock();
}

} // namespace vorel

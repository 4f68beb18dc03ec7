#include "plsdk/ucenter/PLPingTwoVC.h"

#include "platform/uikit/UIBarMetrics.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/ucenter/PLPingRowViews.h"
#include "plsdk/ucenter/PLPingTwoCell.h"
#include "plsdk/ucenter/PLUcenterNibs.h"

namespace vorel {

PLPingTwoVC::PLPingTwoVC()
{
    // Laid out in whole-screen positions, under the bars.
    setEdgesForExtendedLayout(UIRectEdgeAll);
    m_inputDelegate.inputViewDidClickSendButton = [this](PLInputView& bar) { inputViewDidClickSendButton(bar); };
}

PLPingTwoVC::~PLPingTwoVC()
{
    if (m_inputView) {
        m_inputView->setDelegate(nullptr);
        m_inputView->removeFromSuperview();
    }
    if (m_headView) {
        // The table borrows the header until it goes.
        if (isViewLoaded() && tableView().tableHeaderView() == m_headView.get())
            tableView().setTableHeaderView(nullptr);
        m_headView->removeFromSuperview();
    }
}

PLPingTwoHead* PLPingTwoVC::headView()
{
    if (!m_headView) {
        m_headView = PLPingTwoHead::viewFromXib();
        if (!m_headView)
            return nullptr;
        const float height = m_headModel ? m_headModel->headH() : 0;
        m_headView->setFrame({ 0, 0, view()->bounds().width, height });
        m_headView->setModel(m_headModel);
        m_headView->setMyVC(weak_from_this());
    }
    return m_headView.get();
}

PLInputView& PLPingTwoVC::inputView()
{
    if (!m_inputView) {
        m_inputView = std::make_unique<PLInputView>();
        m_inputView->setIdentifier("PLPingTwoVC.input");
        m_inputView->setDelegate(&m_inputDelegate);
    }
    return *m_inputView;
}

void PLPingTwoVC::viewDidLoad()
{
    PLRefreshViewController::viewDidLoad();
    initUI();
}

void PLPingTwoVC::initUI()
{
    navTitleL()->setText("评论");
    navTitleL()->sizeToFit();
    tableView().registerNib(PLUcenterNibs::nibPath(PLPingTwoCell::identifier), PLPingTwoCell::identifier,
        [] { return std::make_unique<PLPingTwoCell>(PLPingTwoCell::identifier); });
    tableView().setRowHeight(UITableView::automaticDimension);
    tableViewDidTriggerHeaderRefresh();
    view()->addSubview(&inputView());
}

void PLPingTwoVC::viewDidAppear(bool animated)
{
    PLRefreshViewController::viewDidAppear(animated);
    layOutPage();
}

void PLPingTwoVC::layOutPage()
{
    const CGRect box = view()->bounds();
    const bool bottomInset = UIBarMetrics::current().bottomGap > 0;
    const float bottomGap = bottomInset ? 34 : 0;
    const float top = bottomInset ? 88 : 64;
    PLInputView& bar = inputView();
    const float barHeight = bar.heightThatFits();
    bar.setFrame({ 0, box.height - barHeight - bottomGap, box.width, barHeight });
    tableView().setFrame({ 0, top, box.width, bar.frame().y - top });
    tableView().setTableHeaderView(headView());
}

JsonDocument PLPingTwoVC::parameters() const
{
    ShareVale& share = ShareVale::sharedInstance();
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    const auto add = [&](const char* key, const std::optional<std::string>& value) {
        body.AddMember(JsonValue(key, allocator), JsonValue(value.value_or("").c_str(), allocator), allocator);
    };
    add("appid", share.appID());
    add("gid", share.gameID());
    add("username", share.userName());
    add("cpsId", share.chanelid());
    body.AddMember("comments_id", m_headModel ? m_headModel->Id : 0, allocator);
    return body;
}

void PLPingTwoVC::tableViewDidTriggerHeaderRefresh()
{
    loadFirstPage(listPath, parameters(), PagedListReply::Wrapped);
}

void PLPingTwoVC::tableViewDidTriggerFooterRefresh()
{
    loadNextPage(listPath, parameters(), PagedListReply::Wrapped);
}

void PLPingTwoVC::tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload)
{
    // The base calls this right after a page changed the rows: the models follow them.
    if (reload)
        PLPingModel::followRows(m_models, dataSource(), isHeader);
    PLRefreshViewController::tableViewDidFinishTriggerHeaderReload(isHeader, reload);
}

UITableViewCell* PLPingTwoVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(PLPingTwoCell::identifier);
    auto* reply = dynamic_cast<PLPingTwoCell*>(cell);
    if (reply && indexPath.row >= 0 && size_t(indexPath.row) < m_models.size()) {
        reply->setModel(m_models[size_t(indexPath.row)]);
        reply->setMyVC(weak_from_this());
    }
    return cell;
}

void PLPingTwoVC::inputViewDidClickSendButton(PLInputView& bar)
{
    const std::string text = bar.plainText();
    bar.clearText();
    doCommitWithText(text);
}

void PLPingTwoVC::doCommitWithText(const std::string& text)
{
    // The replies keep the page (when shared) until they have run.
    std::shared_ptr<PLRefreshViewController> self = weak_from_this().lock();
    std::weak_ptr<const char> alive = m_alive;
    // Always a reply: without a review it goes to review 0, never to the game's reviews.
    sendPingComment(
        text, m_headModel ? m_headModel->Id : 0, [this, self, alive](const std::optional<std::string>& message) {
            if (!alive.expired() && view())
                TSQMessage::showMessageWithSuperView(message, *view(), PLSdkContext::current().runLoop());
        });
}

} // namespace vorel

// Every callback that may run after the page went (a reply, the footer's
// action) holds the page weakly; the posted finishing step
// holds the page itself when a shared pointer owns it.
#include "plsdk/ucenter/PLServerVC.h"

#include "platform/uikit/UITableViewNib.h"
#include "plsdk/core/PLPagedListPage.h"
#include "plsdk/core/PLRefreshViewController.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "plsdk/ucenter/PLServerCell.h"
#include "plsdk/ucenter/PLUcenterNibs.h"

#include <limits>

namespace vorel {

// The header view and the footer are members, and the data source and delegate are the page
// itself, so the table lets go of all four before they are destroyed.
PLServerVC::~PLServerVC()
{
    if (m_tableView) {
        m_tableView->setTableHeaderView(nullptr);
        m_refreshFooter.reset();
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

const UILayoutConnectionTable& PLServerVC::layoutConnections() const
{
    static const UILayoutConnections<PLServerVC> table { { { "tableView", &PLServerVC::m_tableView } } };
    return table;
}

void PLServerVC::loadView()
{
    m_layout = PLUcenterNibs::loadScene(sceneIdentifier, *this);
    // Without a scene the base class makes a plain view and m_tableView may stay null, which is
    // why the later steps test it.
    if (!m_layout || !m_layout->lastTopLevelView()) {
        UIViewController::loadView();
        return;
    }
    setView(m_layout->lastTopLevelView());
}

void PLServerVC::viewDidLoad()
{
    UIViewController::viewDidLoad();
    initUI();
}

void PLServerVC::initUI()
{
    view()->setBackgroundColor({ 0, 0, 0, 0 });
    if (m_tableView) {
        m_tableView->setBackgroundColor({ 0, 0, 0, 0 });
        m_tableView->setDataSource(this);
        m_tableView->setDelegate(this);
        registerNib(*m_tableView, PLUcenterNibs::nibPath(PLServerCell::identifier), PLServerCell::identifier,
            [] { return std::make_unique<PLServerCell>(PLServerCell::identifier); });
        m_tableView->setRowHeight(rowHeight);
    }
    tableViewDidTriggerHeaderRefresh();
}

void PLServerVC::viewWillLayoutSubviews()
{
    if (m_tableView)
        m_tableView->setFrame(view()->bounds());
}

UIView& PLServerVC::headView()
{
    if (!m_headView) {
        const float width = view()->bounds().width;
        // The title from 10 to 26 and the text from 36 to 76 leave 4 points free at the bottom of
        // the 80.
        m_headView = std::make_unique<UIView>(CGRect { 0, 0, width, 80 });
        m_headView->setIdentifier("PLServerVC.head");
        m_headTitle = std::make_unique<UILabel>(CGRect { 0, 10, width, 16 });
        m_headTitle->setText(headTitle);
        m_headTitle->setTextColor({ 0, 0, 0, 1 });
        // The UI kit's fonts have no medium weight: bold is the nearest.
        m_headTitle->setFont(UIFont::boldSystemFontOfSize(15));
        m_headTitle->setTextAlignment(NSTextAlignment::Center);
        m_headView->addSubview(m_headTitle.get());
        m_headText = std::make_unique<UILabel>(CGRect { 0, 36, width, 40 });
        m_headText->setText(headText);
        m_headText->setTextColor({ 1 / 3.f, 1 / 3.f, 1 / 3.f, 1 });
        m_headText->setFont(UIFont::systemFontOfSize(14));
        m_headText->setTextAlignment(NSTextAlignment::Center);
        m_headText->setNumberOfLines(0);
        m_headView->addSubview(m_headText.get());
    }
    return *m_headView;
}

// Does nothing when the state is unchanged, so reloading the first page keeps the footer already
// attached. Without a table the flag stays as it was.
void PLServerVC::setShowRefreshFooter(bool show)
{
    if (show == m_showRefreshFooter || !m_tableView)
        return;
    m_showRefreshFooter = show;
    if (!show) {
        m_refreshFooter.reset();
        return;
    }
    m_refreshFooter = PLRefreshViewController::makeRefreshFooter([weak = m_weakFactory.weakPtr()] {
        if (auto* page = weak.get())
            page->tableViewDidTriggerFooterRefresh();
    });
    m_refreshFooter->attach(m_tableView);
}

void PLServerVC::tableViewDidTriggerHeaderRefresh()
{
    request(1, true);
}

// Asks for the page after m_page, as 3 after 2; at the largest int32_t the number stays put, as
// adding one would overflow.
void PLServerVC::tableViewDidTriggerFooterRefresh()
{
    // Moved on before the request: a failure leaves it there.
    if (m_page < std::numeric_limits<int32_t>::max())
        ++m_page;
    request(m_page, false);
}

void PLServerVC::request(int32_t pageCode, bool isHeader)
{
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    // The text is copied into the body's allocator, since the temporary string from value_or() is
    // gone after this statement. With no game ID an empty one is sent.
    body.AddMember("gid", JsonValue(ShareVale::sharedInstance().gameID().value_or("").c_str(), allocator), allocator);
    body.AddMember("pagecode", pageCode, allocator);
    // The callbacks capture `this` beside `weak` for the member calls, and use it once weak.get()
    // has shown that the page still exists. A failure passes reload as false, so the table is not
    // reloaded.
    const WeakPtr<PLServerVC> weak = m_weakFactory.weakPtr();
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        listPath, body,
        [this, weak, isHeader](const JsonValue& reply) {
            if (weak.get())
                pageArrived(reply, isHeader);
        },
        [this, weak, isHeader](const platform::URLError&) {
            if (weak.get())
                tableViewDidFinishTriggerHeaderReload(isHeader, false);
        });
}

void PLServerVC::pageArrived(const JsonValue& reply, bool isHeader)
{
    const PLPagedListPage page = PLPagedListPage::read(reply, PagedListReply::Flat);
    // Applied before anything is shown, because the row count and the page numbers used by the
    // finishing step come from these members.
    page.applyTo(m_dataSource, m_page, m_totalPage, isHeader);
    if (isHeader) {
        // A first page without the "auto" flag takes the explanation off again if an earlier one
        // had put it up.
        if (m_tableView)
            m_tableView->setTableHeaderView(replyFlag(reply, "auto") ? &headView() : nullptr);
        setShowRefreshFooter(true);
    }
    tableViewDidFinishTriggerHeaderReload(isHeader, true);
}

void PLServerVC::tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload)
{
    // `self` is null when no shared pointer owns the page; then the weak pointer alone decides
    // whether the posted step still runs. Otherwise `self` keeps the page alive until it has run.
    std::shared_ptr<PLServerVC> self = weak_from_this().lock();
    const WeakPtr<PLServerVC> weak = m_weakFactory.weakPtr();
    PLSdkContext::current().mainQueue().async([self, weak, this, isHeader, reload] {
        if (weak.get())
            finishLoad(isHeader, reload);
    });
}

void PLServerVC::finishLoad(bool isHeader, bool reload)
{
    if (!m_tableView)
        return;
    // The table takes in the new rows before the footer is told that the load ended.
    if (reload)
        m_tableView->reloadData();
    // The null stands for the pull-down header this page lacks.
    PLRefreshViewController::endLoad(
        nullptr, m_showRefreshFooter ? m_refreshFooter.get() : nullptr, isHeader, m_page, m_totalPage);
}

UITableViewCell* PLServerVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(PLServerCell::identifier);
    auto* server = dynamic_cast<PLServerCell*>(cell);
    // A row outside m_dataSource gets the cell back unfilled, so no index runs past the rows held.
    if (server && indexPath.row >= 0 && size_t(indexPath.row) < m_dataSource.size())
        server->setDic(m_dataSource[size_t(indexPath.row)]);
    return cell;
}

} // namespace vorel

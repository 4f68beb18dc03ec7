// Every callback that may run after the screen went (a reply, a control's
// action) holds the screen weakly and does nothing once it went; the posted
// finishing step holds the screen itself when a shared
// pointer owns it, as a presented or pushed screen is owned.
#include "plsdk/core/PLRefreshViewController.h"

#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/TSQZamNetTool.h"

#include <limits>

namespace vorel {

PLRefreshViewController::PLRefreshViewController() = default;

PLRefreshViewController::~PLRefreshViewController()
{
    // The table refers to this screen as its data source and delegate until it goes.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
        m_tableView->removeFromSuperview();
    }
}

void PLRefreshViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    m_navTitleL = std::make_unique<UILabel>();
    // The UI kit's fonts have no medium weight: bold is the nearest.
    m_navTitleL->setFont(UIFont::boldSystemFontOfSize(18));
    m_navTitleL->setTextColor({ 0, 0, 0, 1 });
    m_navTitleL->sizeToFit();
    navigationItem().setTitleView(m_navTitleL.get());
    // Zero means no page is loaded yet; loadFirstPage() sends 1 whatever this holds.
    m_page = 0;
    m_showRefreshHeader = false;
    m_showRefreshFooter = false;
    view()->setBackgroundColor({ 1, 1, 1, 1 });
    view()->addSubview(&tableView());
}

UITableView& PLRefreshViewController::tableView()
{
    // Made on demand, so a caller may use the table before viewDidLoad() adds it to the view.
    if (!m_tableView) {
        m_tableView = std::make_unique<UITableView>();
        m_tableView->setDelegate(this);
        m_tableView->setDataSource(this);
        m_tableView->setTableFooterView(&defaultFooterView());
    }
    return *m_tableView;
}

UIView& PLRefreshViewController::defaultFooterView()
{
    if (!m_defaultFooterView)
        m_defaultFooterView = std::make_unique<UIView>();
    return *m_defaultFooterView;
}

UITableViewCell* PLRefreshViewController::cellForRowAtIndexPath(UITableView& table, NSIndexPath)
{
    return table.dequeueReusableCellWithIdentifier(defaultCellIdentifier);
}

void PLRefreshViewController::setShowRefreshHeader(bool show)
{
    // Setting the same value again keeps the present header, so a refresh it is showing is not cut
    // off by a new one.
    if (show == m_showRefreshHeader)
        return;
    m_showRefreshHeader = show;
    if (!show) {
        m_refreshHeader.reset();
        return;
    }
    auto header = std::make_unique<RefreshHeader>();
    header->setRefreshingAction([weak = m_weakFactory.weakPtr()] {
        if (auto* screen = weak.get())
            screen->tableViewDidTriggerHeaderRefresh();
    });
    header->stateLabel().setHidden(true);
    header->setIdentifier(headerIdentifier);
    m_refreshHeader = std::move(header);
    m_refreshHeader->attach(&tableView());
}

void PLRefreshViewController::setShowRefreshFooter(bool show)
{
    if (show == m_showRefreshFooter)
        return;
    m_showRefreshFooter = show;
    if (!show) {
        m_refreshFooter.reset();
        return;
    }
    m_refreshFooter = makeRefreshFooter([weak = m_weakFactory.weakPtr()] {
        if (auto* screen = weak.get())
            screen->tableViewDidTriggerFooterRefresh();
    });
    m_refreshFooter->attach(&tableView());
}

std::unique_ptr<RefreshFooter> PLRefreshViewController::makeRefreshFooter(std::function<void()> action)
{
    auto footer = std::make_unique<RefreshFooter>();
    footer->setRefreshingAction(std::move(action));
    footer->setTitleForState(noMoreDataText, RefreshState::NoMoreData);
    footer->setIdentifier(footerIdentifier);
    return footer;
}

bool PLRefreshViewController::isHeaderRefreshing() const
{
    return m_showRefreshHeader && m_refreshHeader && m_refreshHeader->isRefreshing();
}

bool PLRefreshViewController::isFooterRefreshing() const
{
    return m_showRefreshFooter && m_refreshFooter && m_refreshFooter->isRefreshing();
}

void PLRefreshViewController::autoTriggerHeaderRefresh()
{
    // Runs the hook directly; this call does not itself put the header into its refreshing state.
    if (m_showRefreshHeader)
        tableViewDidTriggerHeaderRefresh();
}

void PLRefreshViewController::tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload)
{
    // Null when no shared pointer owns the screen. The block then relies on the weak pointer
    // alone, which is why it checks that one and captures this one just to keep an owned screen
    // alive.
    std::shared_ptr<PLRefreshViewController> self = weak_from_this().lock();
    PLSdkContext::current().mainQueue().async([self, weak = m_weakFactory.weakPtr(), isHeader, reload] {
        if (auto* screen = weak.get())
            screen->finishLoad(isHeader, reload);
    });
}

void PLRefreshViewController::finishLoad(bool isHeader, bool reload)
{
    // The rows are reloaded before the controls are ended. The page numbers and the controls are
    // read when this posted step runs, not when it was posted, so they are the latest ones.
    if (reload)
        tableView().reloadData();
    // A control that is switched off is passed as null, which endLoad() skips.
    endLoad(m_showRefreshHeader ? m_refreshHeader.get() : nullptr,
        m_showRefreshFooter ? m_refreshFooter.get() : nullptr, isHeader, m_page, m_totalPage);
}

// Shared by lists that keep their own controls, so it works from its arguments alone. The header
// is stopped just for a header load, while the footer is set after either kind, because both can
// change whether pages remain.
void PLRefreshViewController::endLoad(
    RefreshHeader* header, RefreshFooter* footer, bool isHeader, int32_t page, int32_t totalPage)
{
    if (isHeader && header)
        header->endRefreshing();
    if (!footer)
        return;
    // Signed and strict: the page equal to the number of pages is the last one.
    const bool morePages = totalPage > page;
    // A first page may follow a list that had reached its end: going from 3 of 3 back to 1 of 3
    // must clear the "no more" state, or the footer would not load again.
    if (morePages && isHeader)
        footer->resetNoMoreData();
    else if (morePages)
        footer->endRefreshing();
    else
        footer->endRefreshingWithNoMoreData();
}

void PLRefreshViewController::loadFirstPage(std::string_view path, const JsonValue& parameters, PagedListReply variant)
{
    // m_page is not touched here; it is handed to applyTo() once the reply is accepted, so a
    // failed refresh leaves the old number in place.
    send(path, parameters, 1, variant, true);
}

void PLRefreshViewController::loadNextPage(std::string_view path, const JsonValue& parameters, PagedListReply variant)
{
    // Stops at the largest value, since going past it would be signed overflow. From page 1 this
    // sends 2.
    if (m_page < std::numeric_limits<int32_t>::max())
        ++m_page;
    send(path, parameters, m_page, variant, false);
}

void PLRefreshViewController::send(
    std::string_view path, const JsonValue& parameters, int32_t pageCode, PagedListReply variant, bool isHeader)
{
    // The request works on its own copy, so the caller's parameters stay unchanged. Anything but
    // an object, such as null, starts as an empty object, because members can be added to nothing
    // else.
    JsonDocument body;
    if (parameters.IsObject())
        body.CopyFrom(parameters, body.GetAllocator());
    else
        body.SetObject();
    // AddMember does not replace a member of the same name, so a "pagecode" from the caller is
    // removed first.
    body.RemoveMember("pagecode");
    body.AddMember("pagecode", pageCode, body.GetAllocator());
    // A first page starts the list again: replies to what was asked before
    // (another filter's pages) no longer belong in it.
    if (isHeader)
        ++m_generation;
    // A next-page request takes the number without moving it. If it left with 4 and a pull then
    // moves the count to 5, its late reply no longer matches and is dropped, failure included.
    const uint64_t generation = m_generation;
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        path, body,
        [weak = m_weakFactory.weakPtr(), generation, variant, isHeader](const JsonValue& reply) {
            // The screen is tested first, as its generation can be read only while it exists.
            if (auto* screen = weak.get(); screen && generation == screen->m_generation)
                screen->pageArrived(reply, variant, isHeader);
        },
        [weak = m_weakFactory.weakPtr(), generation, isHeader](const platform::URLError&) {
            if (auto* screen = weak.get(); screen && generation == screen->m_generation)
                screen->tableViewDidFinishTriggerHeaderReload(isHeader, false);
        });
}

void PLRefreshViewController::pageArrived(const JsonValue& reply, PagedListReply variant, bool isHeader)
{
    const PLPagedListPage page = PLPagedListPage::read(reply, variant, isHeader);
    if (!page.accepted) {
        // The rows already shown stay; only a first-page refusal is worth telling.
        if (isHeader && page.message && view())
            TSQMessage::showMessageWithSuperView(page.message, *view(), PLSdkContext::current().runLoop());
        // The variant decides whether a refusal ends the load; where it does not, no finishing
        // step is posted from here.
        if (PLPagedListPage::refusalEndsLoad(variant))
            tableViewDidFinishTriggerHeaderReload(isHeader, false);
        return;
    }
    // Must come before the finishing step is asked for, which shows these rows and compares these
    // two page numbers.
    page.applyTo(m_dataSource, m_page, m_totalPage, isHeader);
    // The footer appears with the first accepted first page, and later calls change nothing. It is
    // on before the posted step runs, so a list at page 1 of 1 shows its "no more" text straight
    // away.
    if (isHeader)
        setShowRefreshFooter(true);
    tableViewDidFinishTriggerHeaderReload(isHeader, true);
}

} // namespace vorel

/*
 * Drives a paged table from its configuration. startList prepares the table and triggers the first
 * load; the header and footer triggers pass the path, parameters and reply shape to the base
 * class's loaders. When a page has changed the rows, the finish hook runs rowsChanged, updates the
 * empty view and then hands over to the base class. The fill and select callbacks get only an
 * index into dataSource(), so models a screen keeps beside it must stay in the same order.
 */
#include "plsdk/ucenter/PLPagedListVC.h"

#include "platform/uikit/UITableViewNib.h"
#include "plsdk/ucenter/PLUcenterNibs.h"
#include "rt2/base/MainThread.h"

namespace vorel {

JsonDocument listParameters(std::initializer_list<std::pair<const char*, std::optional<std::string>>> texts)
{
    JsonDocument body;
    body.SetObject();
    auto& allocator = body.GetAllocator();
    // Key and text are both copied into the body's allocator, so the returned document doesn't
    // depend on the caller's strings.
    for (const auto& [key, value] : texts)
        body.AddMember(JsonValue(key, allocator), JsonValue(value.value_or("").c_str(), allocator), allocator);
    return body;
}

PLPagedListVC::PLPagedListVC(PLPagedListConfig config)
    : m_config(std::move(config))
{
}

PLPagedListVC::~PLPagedListVC() = default;

PLEmptyListView& PLPagedListVC::tempView()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_tempView) {
        // Read only when the view is made; a later change of the configured picture or text
        // doesn't reach it.
        const PLPagedListEmpty empty = m_config.empty.value_or(PLPagedListEmpty { "", "" });
        m_tempView = std::make_unique<PLEmptyListView>(empty.identifier, empty.text);
    }
    return *m_tempView;
}

void PLPagedListVC::startList()
{
    const PLPagedListCell& cell = m_config.cell;
    if (cell.make)
        registerNib(tableView(), PLUcenterNibs::nibPath(cell.identifier), cell.identifier, cell.make);
    tableView().setRowHeight(cell.rowHeight);
    if (m_config.pullToRefresh)
        setShowRefreshHeader(true);
    // Comes last so that the cell, row height and header are in place before loading; the call is
    // virtual, so a subclass's override handles the first load too.
    tableViewDidTriggerHeaderRefresh();
}

void PLPagedListVC::viewWillLayoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_config.tableFrame)
        tableView().setFrame(m_config.tableFrame(view()->bounds()));
    // Tests the member because tempView() would create the view.
    if (m_tempView)
        m_tempView->placeIn(tableView(), refreshFooter());
}

JsonDocument PLPagedListVC::parameters() const
{
    if (m_config.parameters)
        return m_config.parameters();
    // An empty object rather than a null document, so that members can be added to it.
    JsonDocument none;
    none.SetObject();
    return none;
}

void PLPagedListVC::tableViewDidTriggerHeaderRefresh()
{
    VOREL_ASSERT_MAIN_THREAD();
    loadFirstPage(m_config.path, parameters(), m_config.reply);
}

void PLPagedListVC::tableViewDidTriggerFooterRefresh()
{
    VOREL_ASSERT_MAIN_THREAD();
    loadNextPage(m_config.path, parameters(), m_config.reply);
}

void PLPagedListVC::tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Called right after a page changed the rows, before the table reloads.
    if (reload) {
        if (m_config.rowsChanged)
            m_config.rowsChanged(isHeader);
        // A next page leaves the empty view alone; only a first page shows or removes it.
        if (isHeader && m_config.empty)
            showEmptyState();
    }
    PLRefreshViewController::tableViewDidFinishTriggerHeaderReload(isHeader, reload);
}

// Relies on the caller having checked that m_config.empty is set.
void PLPagedListVC::showEmptyState()
{
    if (!dataSource().empty()) {
        // Only detached, so the next empty first page reuses the same view.
        if (m_tempView)
            m_tempView->removeFromSuperview();
        return;
    }
    UIView* parent = m_config.empty->onTable ? &tableView() : view();
    if (tempView().superview() != parent)
        parent->addSubview(&tempView());
    tempView().placeIn(tableView(), refreshFooter());
}

UITableViewCell* PLPagedListVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(m_config.cell.identifier);
    // A row outside the data still returns its dequeued cell, just without filling it.
    if (cell && m_config.cell.fill && indexPath.row >= 0 && size_t(indexPath.row) < dataSource().size())
        m_config.cell.fill(*cell, size_t(indexPath.row));
    return cell;
}

void PLPagedListVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_config.select && indexPath.row >= 0 && size_t(indexPath.row) < dataSource().size())
        m_config.select(size_t(indexPath.row));
}

} // namespace vorel

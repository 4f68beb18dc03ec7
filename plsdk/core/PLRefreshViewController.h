// PLRefreshViewController: the base screen of the user centre's paged lists.
// It owns one table (it is the table's data source and delegate), the rows
// shown in it, the number of the last page loaded and of all pages, a
// pull-down header that reloads the first page and an auto-loading footer
// that asks for the next one. A list screen derives from it, fills the two
// refresh hooks with one request each (loadFirstPage() and loadNextPage()
// send them the paged-list way) and its row count and cells.
//
// Finishing a load is posted to the main queue, so it runs after the
// caller's current work; the posted step keeps the screen alive until it has
// run. Replies that arrive after the screen is gone, or after a later
// first-page request (a pull or a filter change), do nothing.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/RefreshFooter.h"
#include "platform/uikit/RefreshHeader.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/core/PLPagedListPage.h"
#include "rt2/base/Json.h"
#include "rt2/base/WeakPtr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vorel {

class PLRefreshViewController : public UIViewController,
                                public UITableViewDataSource,
                                public UITableViewDelegate,
                                public std::enable_shared_from_this<PLRefreshViewController> {
public:
    static constexpr const char* noMoreDataText = "已全部加载完毕";
    static constexpr const char* headerIdentifier = "refresh_header";
    static constexpr const char* footerIdentifier = "refresh_footer";
    static constexpr const char* defaultCellIdentifier = "UITableViewCell";

    PLRefreshViewController();
    ~PLRefreshViewController() override;

    void viewDidLoad() override;

    // The title label set as the navigation item's title view; null before the view loads.
    UILabel* navTitleL() const { return m_navTitleL.get(); }
    // Made on first use.
    UITableView& tableView();
    // The rows: each the reply's dictionary for its line.
    std::vector<JsonDocument>& dataSource() { return m_dataSource; }
    UIView& defaultFooterView();

    int32_t page() const { return m_page; }
    void setPage(int32_t page) { m_page = page; }
    int32_t totalPage() const { return m_totalPage; }
    void setTotalPage(int32_t totalPage) { m_totalPage = totalPage; }

    bool showRefreshHeader() const { return m_showRefreshHeader; }
    void setShowRefreshHeader(bool show);
    bool showRefreshFooter() const { return m_showRefreshFooter; }
    void setShowRefreshFooter(bool show);
    bool isHeaderRefreshing() const;
    bool isFooterRefreshing() const;
    // The table's pull-down header and auto-loading footer while shown; null otherwise.
    RefreshHeader* refreshHeader() const { return m_refreshHeader.get(); }
    RefreshFooter* refreshFooter() const { return m_refreshFooter.get(); }

    // The auto-loading footer of a paged list, running `action`: "已全部加载完毕"
    // on the last page, identified as "refresh_footer".
    static std::unique_ptr<RefreshFooter> makeRefreshFooter(std::function<void()> action);
    // Ends a load's controls (either may be null) as a paged list does: the
    // header stops; the footer can load again while `page` is below
    // `totalPage`, else shows that there is no more.
    static void endLoad(RefreshHeader* header, RefreshFooter* footer, bool isHeader, int32_t page, int32_t totalPage);

    // Calls the header hook when the header is on.
    void autoTriggerHeaderRefresh();
    // The hooks a list screen fills; empty here.
    virtual void tableViewDidTriggerHeaderRefresh() { }
    virtual void tableViewDidTriggerFooterRefresh() { }
    // Ends a load (`isHeader`: a header load; `reload`: the rows changed);
    // posted to the main queue.
    virtual void tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload);

    // The table's defaults: no rows; a cell of identifier "UITableViewCell".
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 0; }
    UITableViewCell* cellForRowAtIndexPath(UITableView& tableView, NSIndexPath) override;

protected:
    // The header hook's request: `parameters` (an object) with "pagecode" 1,
    // posted to `path` on the form client; on success the rows start again.
    // A refused first page shows the reply's message.
    void loadFirstPage(std::string_view path, const JsonValue& parameters, PagedListReply variant);
    // The footer hook's request: `page` moves on by one (and stays there when
    // the request fails) and is sent as "pagecode"; on success the rows grow.
    void loadNextPage(std::string_view path, const JsonValue& parameters, PagedListReply variant);

private:
    void finishLoad(bool isHeader, bool reload);
    void send(
        std::string_view path, const JsonValue& parameters, int32_t pageCode, PagedListReply variant, bool isHeader);
    void pageArrived(const JsonValue& reply, PagedListReply variant, bool isHeader);

    std::unique_ptr<UILabel> m_navTitleL;
    // Before the table, which lets go of it when it goes.
    std::unique_ptr<UIView> m_defaultFooterView;
    std::unique_ptr<UITableView> m_tableView;
    // Attached to the table while shown.
    std::unique_ptr<RefreshHeader> m_refreshHeader;
    std::unique_ptr<RefreshFooter> m_refreshFooter;
    std::vector<JsonDocument> m_dataSource;
    int32_t m_page { 0 };
    int32_t m_totalPage { 0 };
    bool m_showRefreshHeader { false };
    bool m_showRefreshFooter { false };
    // Moves on with each first-page request; older replies are dropped.
    uint64_t m_generation { 0 };
    // Last: callbacks that may outlive the screen hold it weakly.
    WeakPtrFactory<PLRefreshViewController> m_weakFactory { *this };
};

} // namespace vorel

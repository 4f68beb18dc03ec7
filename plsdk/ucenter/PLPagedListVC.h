// PLPagedListVC: a paged list of the user centre made from its configuration:
// the request (endpoint, the screen's own keys, the reply's shape), the cell
// (nib, row height, how a row fills it), what an empty list shows and what a
// tapped row does. Each named list screen is this screen with its own
// configuration, plus whatever it shows around the list.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "plsdk/core/PLRefreshViewController.h"
#include "plsdk/ucenter/PLEmptyListView.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vorel {

// The list's cell: its nib and reuse identifier, how it is made, its row
// height and how a row fills it.
struct PLPagedListCell {
    const char* identifier { PLRefreshViewController::defaultCellIdentifier };
    std::function<std::unique_ptr<UITableViewCell>()> make {};
    float rowHeight { UITableView::automaticDimension };
    // Runs only for a cell of the list's class and a row that exists.
    std::function<void(UITableViewCell&, size_t row)> fill {};

    // A cell class of the user centre's nibs, filled by `fill`.
    template <typename Cell> static PLPagedListCell of(float rowHeight, std::function<void(Cell&, size_t)> fill)
    {
        return { Cell::identifier, [] { return std::make_unique<Cell>(Cell::identifier); }, rowHeight,
            [fill = std::move(fill)](UITableViewCell& cell, size_t row) {
                if (auto* typed = dynamic_cast<Cell*>(&cell))
                    fill(*typed, row);
            } };
    }
};

// The picture and line shown after a first page without rows.
struct PLPagedListEmpty {
    const char* identifier { nullptr };
    const char* text { nullptr };
    // Over the table (it scrolls with it) rather than beside it in the page.
    bool onTable { false };
};

struct PLPagedListConfig {
    // The endpoint; a screen whose tabs change it sets it before loading again.
    std::string path {};
    // The screen's own keys; "pagecode" is added.
    std::function<JsonDocument()> parameters {};
    PagedListReply reply { PagedListReply::Flat };
    // A pull-down header reloads the first page.
    bool pullToRefresh { false };
    PLPagedListCell cell {};
    std::optional<PLPagedListEmpty> empty {};
    // Where the table stands in the page at each layout; null: the screen places it.
    std::function<CGRect(const CGRect& bounds)> tableFrame {};
    // Runs when a page changed the rows (`restart`: a first page replaced them), before the table reloads.
    std::function<void(bool restart)> rowsChanged {};
    // A tapped row that exists; null: rows do nothing.
    std::function<void(size_t row)> select {};
};

// A request's keys with texts, in order; a missing text is sent as "".
JsonDocument listParameters(std::initializer_list<std::pair<const char*, std::optional<std::string>>> texts);

class PLPagedListVC : public PLRefreshViewController {
public:
    explicit PLPagedListVC(PLPagedListConfig config);
    ~PLPagedListVC() override;

    PLPagedListConfig& listConfig() { return m_config; }
    const PLPagedListConfig& listConfig() const { return m_config; }
    // The empty-list view; made on first use (the configuration must name one).
    PLEmptyListView& tempView();

    void viewWillLayoutSubviews() override;
    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    void tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload) override;
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return int64_t(dataSource().size()); }
    UITableViewCell* cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

protected:
    // Registers the cell and its row height, turns the header on when the
    // list pulls, and loads the first page: the end of a screen's set-up.
    void startList();

private:
    void showEmptyState();
    JsonDocument parameters() const;

    PLPagedListConfig m_config;
    std::unique_ptr<PLEmptyListView> m_tempView;
};

} // namespace vorel

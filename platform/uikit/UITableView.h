// UITableView: a scrolling list of rows in sections, asked of a data source
// (how many rows, the cell of a row) and a delegate (each row's height, a
// tap on a row). Rows are of a fixed height, of the delegate's height, or
// sized by their content (automaticDimension: a row counts with the
// estimated height until its cell was made, then with the height its
// content needs). A header view lies above the rows, a footer view below.
//
// Only the rows in view have cells: a cell that leaves the view goes back to
// the pool of its reuse identifier, and dequeueReusableCellWithIdentifier()
// hands it out again before making a new one; cells come from a layout file
// or a factory registered for the identifier. Pooled cells stay in the
// content view, hidden, so a touch that began on one still reaches the
// table; hidden views are neither drawn nor hit. A dequeued cell comes
// shown, so a data source may hide the cell of a row and the table keeps it
// so. A cell draws nothing outside its row: a row of height 0 shows nothing.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableViewCell.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorel {

class UITableView;

struct NSIndexPath {
    int64_t section { 0 };
    int64_t row { 0 };
    auto operator<=>(const NSIndexPath&) const = default;
};

// Borrowed by the table: it must outlive its time as data source.
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int64_t numberOfSectionsInTableView(UITableView&) { return 1; }
    virtual int64_t numberOfRowsInSection(UITableView&, int64_t section) = 0;
    // A cell from dequeueReusableCellWithIdentifier() of this table.
    virtual UITableViewCell* cellForRowAtIndexPath(UITableView&, NSIndexPath indexPath) = 0;
};

// Borrowed by the table, as its scroll view delegate too.
class UITableViewDelegate : public UIScrollViewDelegate {
public:
    // The table's row height unless overridden.
    virtual float heightForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath);
    virtual void didSelectRowAtIndexPath(UITableView&, NSIndexPath) { }
};

class UITableView : public UIScrollView {
public:
    static constexpr float automaticDimension = -1;
    static constexpr float defaultRowHeight = 44;
    using CellFactory = std::function<std::unique_ptr<UITableViewCell>()>;

    explicit UITableView(CGRect frame = {});
    ~UITableView() override;

    UITableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(UITableViewDataSource* dataSource) { m_dataSource = dataSource; }
    UITableViewDelegate* tableDelegate() const { return m_tableDelegate; }
    // Also the scroll view delegate.
    void setDelegate(UITableViewDelegate* delegate);

    float rowHeight() const { return m_rowHeight; }
    // A height of 0 or more, or automaticDimension.
    void setRowHeight(float height);
    float estimatedRowHeight() const { return m_estimatedRowHeight; }
    void setEstimatedRowHeight(float height);

    // Cells of `identifier` come from `factory` (cells from a layout file:
    // registerNib, UITableViewNib).
    void registerClass(std::string identifier, CellFactory factory);
    // A pooled cell of `identifier`, prepared for reuse, or a new one made as
    // registered: a plain cell when the identifier is not registered or its
    // factory makes none. Owned by the table.
    UITableViewCell* dequeueReusableCellWithIdentifier(const std::string& identifier);

    // Asks the data source for everything again.
    void reloadData();
    // Asks again for the heights and the cells of `indexPaths` (rows that do not exist are passed over).
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);

    // Borrowed views above and below the rows, at their own heights.
    // Borrowed: a header or footer destroyed before the table reads as none.
    UIView* tableHeaderView() const { return m_headerView.get(); }
    void setTableHeaderView(UIView* view);
    UIView* tableFooterView() const { return m_footerView.get(); }
    void setTableFooterView(UIView* view);

    int64_t numberOfSections() const { return int64_t(m_sectionStarts.size()); }
    int64_t numberOfRowsInSection(int64_t section) const;
    // The row's rectangle in the content's coordinates; empty when no such row.
    CGRect rectForRowAtIndexPath(NSIndexPath indexPath) const;
    // The row under `point` of the content's coordinates.
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point) const;
    // The cell shown for the row; null when the row is not in view.
    UITableViewCell* cellForRowAtIndexPath(NSIndexPath indexPath) const;
    // The rows in view, in order.
    std::vector<NSIndexPath> indexPathsForVisibleRows() const;
    // Every cell the table made (in view or pooled).
    size_t cellCount() const { return m_cells.size(); }

    std::optional<NSIndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(NSIndexPath indexPath);
    void deselectRowAtIndexPath(NSIndexPath indexPath);

    void layoutSubviews() override;

protected:
    void didTap(CGPoint point) override;
    void visibleAreaDidChange() override;

private:
    // The flat index of a row, or nullopt when it does not exist.
    std::optional<size_t> flatIndex(NSIndexPath indexPath) const;
    NSIndexPath indexPathOfFlat(size_t index) const;
    float askHeight(NSIndexPath indexPath);
    void recomputeTops();
    float rowsTop() const;
    // Gives the rows in view their cells and places the header and footer views.
    void layoutRows();
    bool placeVisibleRows();
    void recycle(UITableViewCell* cell);
    UITableViewCell* cellFromDataSource(NSIndexPath indexPath);

    UITableViewDataSource* m_dataSource { nullptr };
    UITableViewDelegate* m_tableDelegate { nullptr };
    float m_rowHeight { defaultRowHeight };
    float m_estimatedRowHeight { defaultRowHeight };
    WeakPtr<UIView> m_headerView;
    WeakPtr<UIView> m_footerView;
    std::map<std::string, CellFactory> m_registrations;

    // Every row, flattened over the sections: first row of each section,
    // height, whether it is sized by its content and not yet measured, and top.
    std::vector<size_t> m_sectionStarts;
    size_t m_rowCount { 0 };
    std::vector<float> m_heights;
    std::vector<bool> m_unmeasured;
    std::vector<float> m_tops;

    std::vector<std::unique_ptr<UITableViewCell>> m_cells;
    std::map<std::string, std::vector<UITableViewCell*>> m_pool;
    std::map<NSIndexPath, UITableViewCell*> m_visible;
    // Cells handed out while the data source makes one row's cell.
    std::vector<UITableViewCell*> m_dequeued;
    std::optional<NSIndexPath> m_selected;
    bool m_layingOut { false };
};

} // namespace vorel

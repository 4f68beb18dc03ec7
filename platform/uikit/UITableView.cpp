// Rows are kept flat (sections one after the other) with their heights and
// tops, so the rows in view are found by a binary search and the work of a
// scroll is that of the rows that come into view.
#include "platform/uikit/UITableView.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

// More rows than this are not kept: the table shows the first ones only.
constexpr int64_t maxRows = int64_t(1) << 22;

} // namespace

// May return automaticDimension when the table's row height is set to it; askHeight() then marks
// the row for measuring.
float UITableViewDelegate::heightForRowAtIndexPath(UITableView& tableView, NSIndexPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    return tableView.rowHeight();
}

UITableView::UITableView(CGRect frame)
    : UIScrollView(frame)
{
    setAlwaysBounceVertical(true);
}

UITableView::~UITableView()
{
    // Header and footer are held weakly, not owned, so they are detached while the content view
    // still exists.
    if (UIView* header = tableHeaderView())
        header->removeFromSuperview();
    if (UIView* footer = tableFooterView())
        footer->removeFromSuperview();
}

void UITableView::setDelegate(UITableViewDelegate* delegate)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Kept twice: here for row heights and selection, in the base for scroll events. Heights
    // already asked for stay until rows are reloaded.
    m_tableDelegate = delegate;
    UIScrollView::setDelegate(delegate);
}

void UITableView::setRowHeight(float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_rowHeight = height == automaticDimension || height >= 0 ? height : 0;
}

void UITableView::setEstimatedRowHeight(float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_estimatedRowHeight = height >= 0 && std::isfinite(height) ? height : defaultRowHeight;
}

void UITableView::registerClass(std::string identifier, CellFactory factory)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_registrations[std::move(identifier)] = std::move(factory);
}

// Takes the cell last put in the identifier's pool, else makes one with the registered factory,
// else a plain cell, so the result is never null. m_cells owns the cells; the pool, m_dequeued and
// m_visible only point to them.
UITableViewCell* UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (auto pooled = m_pool.find(identifier); pooled != m_pool.end() && !pooled->second.empty()) {
        UITableViewCell* cell = pooled->second.back();
        pooled->second.pop_back();
        // Shown again before the data source has it, which may hide its row;
        // one dequeued while the table asks for no cell stays with the pool's.
        cell->setHidden(!m_layingOut);
        cell->prepareForReuse();
        m_dequeued.push_back(cell);
        return cell;
    }
    std::unique_ptr<UITableViewCell> made;
    auto registration = m_registrations.find(identifier);
    if (registration != m_registrations.end() && registration->second)
        made = registration->second();
    if (!made)
        made = std::make_unique<UITableViewCell>();
    // recycle() picks the pool by this identifier, so it is set here whatever the factory did.
    made->setReuseIdentifier(identifier);
    made->setHidden(!m_layingOut);
    // Index 0 keeps the cells behind the header and footer.
    contentView().insertSubviewAtIndex(made.get(), 0);
    m_cells.push_back(std::move(made));
    m_dequeued.push_back(m_cells.back().get());
    return m_cells.back().get();
}

void UITableView::reloadData()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A reload now would drop the m_visible entries and row arrays that placeVisibleRows() is
    // still walking.
    if (m_layingOut) {
        log(LogLevel::Error, "UITableView: reloadData while the table asks for its cells is passed over");
        return;
    }
    for (auto& [indexPath, cell] : m_visible)
        recycle(cell);
    m_visible.clear();
    m_sectionStarts.clear();
    m_rowCount = 0;
    const int64_t sections = m_dataSource ? std::max<int64_t>(m_dataSource->numberOfSectionsInTableView(*this), 0) : 0;
    for (int64_t section = 0; section < std::min(sections, maxRows); ++section) {
        // Sections of 3, 0 and 2 rows give the starts 0, 3, 3 and a row count of 5.
        m_sectionStarts.push_back(m_rowCount);
        const int64_t rows = std::max<int64_t>(m_dataSource->numberOfRowsInSection(*this, section), 0);
        // Compared with the room left, so the sum cannot overflow. With 4194300 rows so far, a
        // section of 10 exceeds the room of 4, and the count is cut to 4194304.
        if (rows > maxRows - int64_t(m_rowCount)) {
            log(LogLevel::Error, "UITableView: more than %lld rows; the rest are not shown", (long long)maxRows);
            m_rowCount = size_t(maxRows);
            break;
        }
        m_rowCount += size_t(rows);
    }
    m_heights.assign(m_rowCount, 0);
    m_unmeasured.assign(m_rowCount, false);
    for (size_t index = 0; index < m_rowCount; ++index)
        m_heights[index] = askHeight(indexPathOfFlat(index));
    // The selection is a position, not a row's data: it stays while the path still names a row,
    // and cellFromDataSource() marks the new cell.
    if (m_selected && !flatIndex(*m_selected))
        m_selected.reset();
    recomputeTops();
    layoutRows();
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_layingOut)
        return;
    // Paths that name no row are skipped. A visible row loses its cell here, and layoutRows() asks
    // the data source for a new one if the row is still in view.
    for (NSIndexPath indexPath : indexPaths) {
        auto index = flatIndex(indexPath);
        if (!index)
            continue;
        // askHeight() only sets this mark, so it is cleared first.
        m_unmeasured[*index] = false;
        m_heights[*index] = askHeight(indexPath);
        if (auto shown = m_visible.find(indexPath); shown != m_visible.end()) {
            recycle(shown->second);
            m_visible.erase(shown);
        }
    }
    recomputeTops();
    layoutRows();
}

void UITableView::setTableHeaderView(UIView* view)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Setting the same view again takes it off and adds it back, so a changed height is picked up
    // by the recompute below.
    if (UIView* old = tableHeaderView())
        old->removeFromSuperview();
    m_headerView = view ? view->weakPtr() : WeakPtr<UIView>();
    if (view)
        contentView().addSubview(view);
    recomputeTops();
    layoutRows();
}

void UITableView::setTableFooterView(UIView* view)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (UIView* old = tableFooterView())
        old->removeFromSuperview();
    m_footerView = view ? view->weakPtr() : WeakPtr<UIView>();
    if (view)
        contentView().addSubview(view);
    recomputeTops();
    layoutRows();
}

int64_t UITableView::numberOfRowsInSection(int64_t section) const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (section < 0 || size_t(section) >= m_sectionStarts.size())
        return 0;
    const size_t end = size_t(section) + 1 < m_sectionStarts.size() ? m_sectionStarts[size_t(section) + 1] : m_rowCount;
    return int64_t(end - m_sectionStarts[size_t(section)]);
}

std::optional<size_t> UITableView::flatIndex(NSIndexPath indexPath) const
{
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return std::nullopt;
    return m_sectionStarts[size_t(indexPath.section)] + size_t(indexPath.row);
}

NSIndexPath UITableView::indexPathOfFlat(size_t index) const
{
    // The last section that starts at or before the row (empty sections start where the next one does).
    auto after = std::upper_bound(m_sectionStarts.begin(), m_sectionStarts.end(), index);
    // The index must be that of a kept row. The first start is 0, so the subtraction cannot wrap;
    // with starts 0, 3, 3, index 3 gives section 2, row 0.
    const size_t section = size_t(after - m_sectionStarts.begin()) - 1;
    return { int64_t(section), int64_t(index - m_sectionStarts[section]) };
}

// The path must name an existing row, as it is not checked here. A row of automatic height gets
// the estimate and a mark, and placeVisibleRows() measures it once it comes into view. Negative or
// non-finite heights count as 0.
float UITableView::askHeight(NSIndexPath indexPath)
{
    const float height = m_tableDelegate ? m_tableDelegate->heightForRowAtIndexPath(*this, indexPath) : m_rowHeight;
    if (height == automaticDimension) {
        m_unmeasured[m_sectionStarts[size_t(indexPath.section)] + size_t(indexPath.row)] = true;
        return m_estimatedRowHeight;
    }
    return height >= 0 && std::isfinite(height) ? height : 0;
}

float UITableView::rowsTop() const
{
    const UIView* header = tableHeaderView();
    return header ? std::max(header->frame().height, 0.0f) : 0;
}

// Walks every row, so its cost grows with the table. A header of 50 and rows of 44, 60 and 44 give
// tops 50, 94 and 154; a footer of 20 makes the content 218 high.
void UITableView::recomputeTops()
{
    m_tops.resize(m_rowCount);
    float top = rowsTop();
    for (size_t index = 0; index < m_rowCount; ++index) {
        m_tops[index] = top;
        top += m_heights[index];
    }
    const UIView* footerView = tableFooterView();
    const float footer = footerView ? std::max(footerView->frame().height, 0.0f) : 0;
    setContentSize({ frame().width, top + footer });
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath indexPath) const
{
    VOREL_ASSERT_MAIN_THREAD();
    auto index = flatIndex(indexPath);
    if (!index)
        return {};
    return { 0, m_tops[*index], frame().width, m_heights[*index] };
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_rowCount == 0 || point.x < 0 || point.x >= frame().width)
        return std::nullopt;
    // The candidate is the last row whose top is not below the point. With tops 50, 94 and 154, y
    // = 100 finds the second row and y = 30 none; y = 200 fails the bottom check if the last row
    // ends at 198.
    auto after = std::upper_bound(m_tops.begin(), m_tops.end(), point.y);
    if (after == m_tops.begin())
        return std::nullopt;
    const size_t index = size_t(after - m_tops.begin()) - 1;
    if (point.y >= m_tops[index] + m_heights[index])
        return std::nullopt;
    return indexPathOfFlat(index);
}

UITableViewCell* UITableView::cellForRowAtIndexPath(NSIndexPath indexPath) const
{
    VOREL_ASSERT_MAIN_THREAD();
    auto shown = m_visible.find(indexPath);
    return shown == m_visible.end() ? nullptr : shown->second;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<NSIndexPath> paths;
    for (const auto& [indexPath, cell] : m_visible)
        paths.push_back(indexPath);
    return paths;
}

void UITableView::selectRowAtIndexPath(NSIndexPath indexPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!flatIndex(indexPath))
        return;
    if (m_selected)
        deselectRowAtIndexPath(*m_selected);
    // A row out of view has no cell to mark yet; cellFromDataSource() marks it when one is
    // fetched.
    m_selected = indexPath;
    if (UITableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true);
}

void UITableView::deselectRowAtIndexPath(NSIndexPath indexPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_selected != indexPath)
        return;
    m_selected.reset();
    if (UITableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false);
}

void UITableView::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    layoutRows();
}

void UITableView::didTap(CGPoint point)
{
    const CGPoint offset = contentOffset();
    auto indexPath = indexPathForRowAtPoint({ point.x + offset.x, point.y + offset.y });
    if (!indexPath)
        return;
    // The row is selected before the delegate hears of it, so the delegate can deselect it again
    // in its answer.
    selectRowAtIndexPath(*indexPath);
    if (m_tableDelegate)
        m_tableDelegate->didSelectRowAtIndexPath(*this, *indexPath);
}

void UITableView::visibleAreaDidChange()
{
    // Rows span the table: a new width is a new content width, never a sideways scroll.
    if (contentSize().width != frame().width && !m_layingOut)
        recomputeTops();
    // While a layout runs, its own content size changes can lead back here, and layoutRows() then
    // returns at once.
    layoutRows();
}

// In a view 200 high at offset 0, with no header, estimates of 100 and real heights of 40, the
// passes place 2, 4 and 5 rows, and the fourth finds nothing new to measure.
void UITableView::layoutRows()
{
    if (m_layingOut)
        return;
    m_layingOut = true;
    // Rows sized by their content change the tops below them once measured; a
    // few passes settle the rows in view.
    for (int pass = 0; pass < 4 && placeVisibleRows(); ++pass)
        recomputeTops();
    const float width = frame().width;
    if (UIView* header = tableHeaderView())
        header->setFrame({ 0, 0, width, header->frame().height });
    if (UIView* footer = tableFooterView()) {
        // Read after the passes, when the tops are settled. Without rows there is no last row to
        // ask, and the footer follows the header.
        const float bottom = m_rowCount ? m_tops.back() + m_heights.back() : rowsTop();
        footer->setFrame({ 0, bottom, width, footer->frame().height });
    }
    m_layingOut = false;
}

// Returns true when a measured height differed from its estimate, so the tops must be recomputed
// and the rows placed again.
bool UITableView::placeVisibleRows()
{
    const float viewTop = contentOffset().y;
    const float viewBottom = viewTop + frame().height;
    size_t first = 0;
    size_t end = 0;
    if (m_rowCount && frame().height > 0) {
        // With rows of 44, no header, an offset of 50 and a view 80 high, rows 1 and 2 are placed
        // (tops 44 and 88, view bottom 130). An offset above the first top starts at row 0.
        auto after = std::upper_bound(m_tops.begin(), m_tops.end(), viewTop);
        first = after == m_tops.begin() ? 0 : size_t(after - m_tops.begin()) - 1;
        // Only the last row can end at or above the view's top, since any other is followed by a
        // row starting below it; then no row is in view.
        if (m_tops[first] + m_heights[first] <= viewTop && m_heights[first] > 0)
            ++first;
        end = first;
        while (end < m_rowCount && m_tops[end] < viewBottom)
            ++end;
    }
    // Rows that left are recycled before new cells are asked for, so their cells can serve the
    // rows coming in.
    for (auto shown = m_visible.begin(); shown != m_visible.end();) {
        auto index = flatIndex(shown->first);
        if (index && *index >= first && *index < end) {
            ++shown;
            continue;
        }
        recycle(shown->second);
        shown = m_visible.erase(shown);
    }
    const float width = frame().width;
    bool measured = false;
    for (size_t index = first; index < end; ++index) {
        const NSIndexPath indexPath = indexPathOfFlat(index);
        // The reference points into m_visible while the data source runs. It holds because
        // reloadData() and reloadRowsAtIndexPaths() do nothing during a layout.
        UITableViewCell*& cell = m_visible[indexPath];
        if (!cell)
            cell = cellFromDataSource(indexPath);
        if (m_unmeasured[index]) {
            // The cell gets the table's width before it is asked for its height. Clearing the mark
            // means the row is not measured again until its height is asked for anew.
            cell->setFrame({ 0, m_tops[index], width, m_heights[index] });
            const float height = cell->contentHeight();
            m_unmeasured[index] = false;
            if (height != m_heights[index]) {
                m_heights[index] = height;
                measured = true;
            }
        }
        cell->setFrame({ 0, m_tops[index], width, m_heights[index] });
    }
    return measured;
}

UITableViewCell* UITableView::cellFromDataSource(NSIndexPath indexPath)
{
    m_dequeued.clear();
    UITableViewCell* cell = m_dataSource ? m_dataSource->cellForRowAtIndexPath(*this, indexPath) : nullptr;
    // A cell that was not dequeued during this call may belong to another row or to no pool of
    // this table, so it is replaced by one from the table itself.
    const bool ours = cell && std::find(m_dequeued.begin(), m_dequeued.end(), cell) != m_dequeued.end();
    if (!ours) {
        log(LogLevel::Error, "UITableView: the data source gave no cell it dequeued for row %lld of section %lld",
            (long long)indexPath.row, (long long)indexPath.section);
        cell = dequeueReusableCellWithIdentifier({});
    }
    // Cells the data source dequeued and did not return go back to their pools.
    for (UITableViewCell* other : m_dequeued) {
        if (other != cell)
            recycle(other);
    }
    m_dequeued.clear();
    cell->setSelected(m_selected == indexPath);
    return cell;
}

// The cell stays hidden in the content view for reuse. The caller must also drop it from
// m_visible, or one cell could end up serving two rows.
void UITableView::recycle(UITableViewCell* cell)
{
    cell->setHidden(true);
    cell->setSelected(false);
    m_pool[cell->reuseIdentifier()].push_back(cell);
}

} // namespace vorel

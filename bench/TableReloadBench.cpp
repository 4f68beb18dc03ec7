// Reloading a 1,000-row table whose cells come from a layout file (a
// coloured row with two labels), 320 × 480 points, drawn into its window's
// store after each reload: with cell reuse (only the rows in view get cells,
// taken back from the pool) against building every row's cell anew from
// the layout file, as a table without reuse or visibility would.
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewNib.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowBackingStore.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace vorel;

namespace {

// Two benchmarks put the same rows through one cell type but differ in who makes the cells. In the
// first, the table asks its data source, which dequeues a cell and fills it; in the second, a
// plain loop makes, loads, places and fills one per row. Both write the layout file before timing
// starts and end an iteration by updating the window's store.
constexpr int64_t rowCount = 1000;

class RowCell : public UITableViewCell {
public:
    const UILayoutConnectionTable& layoutConnections() const override
    {
        // The quoted names must match the "outlet" values in the layout file, or the labels are
        // not tied to these pointers. Being static, one table serves all cells.
        static const UILayoutConnections<RowCell> table { { { "nameL", &RowCell::nameL },
            { "timeL", &RowCell::timeL } } };
        return table;
    }
    UILabel* nameL { nullptr };
    UILabel* timeL { nullptr };
};

void fill(RowCell& cell, int64_t row)
{
    if (cell.nameL)
        cell.nameL->setText("账单 " + std::to_string(row));
    // The minute is the row modulo 60 without padding, so row 125 ends in 05:5.
    if (cell.timeL)
        cell.timeL->setText("2026-12-15 05:" + std::to_string(row % 60));
}

// A folder with the row's layout file, removed at the end.
struct LayoutFolder {
    // The process id keeps two runs at once from sharing, and deleting, one folder. This member
    // must stay declared before file, which is built from it.
    std::filesystem::path path { std::filesystem::temp_directory_path()
        / ("vorel-table-bench-" + std::to_string(getpid())) };
    std::filesystem::path file { path / "RowCell.json" };
    LayoutFolder()
    {
        std::filesystem::create_directories(path);
        std::ofstream(file) << R"({"views": [{"class": "UIView", "frame": [0, 0, 320, 60], "backgroundColor": "#F5F5F5",
            "subviews": [
              {"class": "UILabel", "outlet": "nameL", "frame": [15, 10, 200, 20], "fontSize": 15},
              {"class": "UILabel", "outlet": "timeL", "frame": [15, 34, 200, 16], "fontSize": 12,
               "textColor": "#999999"}]}]})";
    }
    ~LayoutFolder() { std::filesystem::remove_all(path); }
};

class Rows : public UITableViewDataSource {
public:
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return rowCount; }
    UITableViewCell* cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) override
    {
        // The unchecked cast holds because registerNib is given a factory that makes RowCell under
        // this same identifier.
        auto* cell = static_cast<RowCell*>(table.dequeueReusableCellWithIdentifier("RowCell"));
        fill(*cell, indexPath.row);
        return cell;
    }
};

void BM_TableReloadWithReuse(benchmark::State& state)
{
    LayoutFolder folder;
    UIWindow window({ 0, 0, 320, 480 });
    UITableView table({ 0, 0, 320, 480 });
    Rows rows;
    registerNib(table, folder.file, "RowCell", [] { return std::make_unique<RowCell>(); });
    table.setRowHeight(60);
    table.setDataSource(&rows);
    window.addSubview(&table);
    // The first reload runs before the loop, so its set-up work is not timed.
    table.reloadData();
    for (auto _ : state) {
        table.reloadData();
        UIWindowBackingStore::of(window).update(window, 1);
    }
    state.counters["cells"] = double(table.cellCount());
}
BENCHMARK(BM_TableReloadWithReuse)->Unit(benchmark::kMicrosecond);

void BM_TableRowsBuiltAnew(benchmark::State& state)
{
    LayoutFolder folder;
    UIWindow window({ 0, 0, 320, 480 });
    UIView content({ 0, 0, 320, 60 * rowCount });
    window.addSubview(&content);
    for (auto _ : state) {
        // The vector owns the cells, while content is handed raw pointers. Being local to the
        // iteration, it also puts freeing the 1,000 cells inside the measured time.
        std::vector<std::unique_ptr<RowCell>> cells;
        cells.reserve(rowCount);
        for (int64_t row = 0; row < rowCount; ++row) {
            auto cell = std::make_unique<RowCell>();
            auto layout = UILayout::loadNib(folder.file, cell.get());
            if (!layout) {
                state.SkipWithError(layout.status().message().c_str());
                return;
            }
            cell->adoptLayout(std::move(*layout));
            cell->setFrame({ 0, 60 * float(row), 320, 60 });
            fill(*cell, row);
            content.addSubview(cell.get());
            cells.push_back(std::move(cell));
        }
        UIWindowBackingStore::of(window).update(window, 1);
    }
    state.counters["cells"] = double(rowCount);
}
// Milliseconds here, microseconds for the reuse benchmark: convert before comparing the two.
BENCHMARK(BM_TableRowsBuiltAnew)->Unit(benchmark::kMillisecond);

} // namespace

// Tables against a data source that counts what it is asked: only the rows
// in view get cells, cells from a layout file come back by reuse identifier,
// rows sized by their content, reloads of everything or one row, header and
// footer views, a tap that selects a row through the application's
// hit-testing, the rows drawn and cut at the table's bounds, and rows a data
// source hides or collapses showing nothing over their neighbours, and a
// list reloaded after a scroll to its end showing rows.
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewNib.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowBackingStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace vorel {
namespace {

// A cell whose layout file fills its outlet "titleL".
class TitleCell : public UITableViewCell {
public:
    const UILayoutConnectionTable& layoutConnections() const override
    {
        static const UILayoutConnections<TitleCell> table { { { "titleL", &TitleCell::titleL } } };
        return table;
    }
    void prepareForReuse() override { ++reuses; }

    UILabel* titleL { nullptr };
    int reuses { 0 };
};

class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    int64_t numberOfSectionsInTableView(UITableView&) override { return int64_t(counts.size()); }
    int64_t numberOfRowsInSection(UITableView&, int64_t section) override { return counts.at(size_t(section)); }
    UITableViewCell* cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) override
    {
        asked.push_back(indexPath);
        auto* cell = dynamic_cast<TitleCell*>(table.dequeueReusableCellWithIdentifier("TitleCell"));
        EXPECT_TRUE(cell && cell->titleL);
        if (!cell || !cell->titleL)
            return cell;
        const std::string text = std::to_string(indexPath.section) + "." + std::to_string(indexPath.row);
        cell->titleL->setText(text);
        // Content-sized rows: every third row has a second, taller line of text.
        cell->titleL->setFrame({ 10, 5, 200, indexPath.row % 3 == 0 ? 70.0f : 20.0f });
        return cell;
    }
    float heightForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) override
    {
        heightsAsked.push_back(indexPath);
        return UITableViewDelegate::heightForRowAtIndexPath(table, indexPath);
    }
    void didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) override { selected.push_back(indexPath); }

    std::vector<int64_t> counts { 100 };
    std::vector<NSIndexPath> asked;
    std::vector<NSIndexPath> heightsAsked;
    std::vector<NSIndexPath> selected;
};

std::string textOf(UITableViewCell* cell)
{
    auto* titled = dynamic_cast<TitleCell*>(cell);
    return titled && titled->titleL ? titled->titleL->text() : "(none)";
}

class TableFixture : public testing::Test {
protected:
    TableFixture()
    {
        std::ofstream(folder.path() / "TitleCell.json") << R"({"views": [
            {"class": "UIView", "frame": [0, 0, 320, 44], "backgroundColor": "#00FF00",
             "subviews": [{"class": "UILabel", "id": "title", "outlet": "titleL", "frame": [10, 5, 200, 20]}]}]})";
        registerNib(table, folder.path() / "TitleCell.json", "TitleCell", [] { return std::make_unique<TitleCell>(); });
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        window.addSubview(&table);
        window.makeKeyAndVisible();
    }
    ~TableFixture() override { UIApplication::sharedApplication().reset(); }

    std::vector<std::string> visibleTexts()
    {
        std::vector<std::string> texts;
        for (NSIndexPath path : table.indexPathsForVisibleRows())
            texts.push_back(textOf(table.cellForRowAtIndexPath(path)));
        return texts;
    }

    test::TempDir folder;
    UIWindow window { { 0, 0, 320, 480 } };
    UITableView table { { 0, 40, 320, 200 } };
    Rows rows;
};

TEST_F(TableFixture, OnlyTheRowsInViewHaveCellsAndCellsAreReused)
{
    table.reloadData();
    EXPECT_EQ(100, table.numberOfRowsInSection(0));
    EXPECT_FLOAT_EQ(4400, table.contentSize().height);
    // 200 points of 44-point rows: rows 0 to 4.
    EXPECT_EQ((std::vector<std::string> { "0.0", "0.1", "0.2", "0.3", "0.4" }), visibleTexts());
    EXPECT_EQ(5u, rows.asked.size());
    EXPECT_EQ(5u, table.cellCount());

    // Scrolling through the whole table makes no more cells than fit in view.
    for (float y = 0; y <= 4200; y += 10)
        table.setContentOffset({ 0, y });
    EXPECT_LE(table.cellCount(), 6u);
    EXPECT_EQ((std::vector<std::string> { "0.95", "0.96", "0.97", "0.98", "0.99" }), visibleTexts());
    const std::set<NSIndexPath> distinct(rows.asked.begin(), rows.asked.end());
    EXPECT_EQ(100u, distinct.size()) << "every row asked for once it came into view";
    EXPECT_EQ(rows.asked.size(), distinct.size()) << "rows that stayed in view are not asked again";
    // Cells off view are hidden in the pool: not drawn, not hit.
    size_t shown = 0;
    for (UIView* view : table.contentView().subviews()) {
        if (dynamic_cast<UITableViewCell*>(view) && !view->isHidden())
            ++shown;
    }
    EXPECT_EQ(5u, shown);
    // The layout file's view spans the cell and the cell sits at its row.
    UITableViewCell* last = table.cellForRowAtIndexPath({ 0, 99 });
    ASSERT_NE(nullptr, last);
    EXPECT_EQ((CGRect { 0, 4356, 320, 44 }), last->frame());
    EXPECT_FLOAT_EQ(320, last->contentView().subviews().at(0)->frame().width);
    EXPECT_GT(dynamic_cast<TitleCell*>(last)->reuses, 0);

    // A narrower, shorter table: rows and content follow its width, fewer rows are in view.
    table.setFrame({ 0, 40, 200, 100 });
    EXPECT_FLOAT_EQ(200, table.contentSize().width);
    EXPECT_EQ((std::vector<std::string> { "0.95", "0.96", "0.97" }), visibleTexts());
    EXPECT_FLOAT_EQ(200, table.cellForRowAtIndexPath({ 0, 95 })->frame().width);
}

TEST_F(TableFixture, ReloadsAskAgainForEverythingOrForOneRow)
{
    rows.counts = { 3, 0, 2 };
    table.reloadData();
    EXPECT_EQ(3, table.numberOfSections());
    EXPECT_EQ((std::vector<std::string> { "0.0", "0.1", "0.2", "2.0", "2.1" }), visibleTexts());
    EXPECT_EQ((CGRect { 0, 132, 320, 44 }), table.rectForRowAtIndexPath({ 2, 0 }));
    EXPECT_EQ((CGRect {}), table.rectForRowAtIndexPath({ 1, 0 }));

    rows.asked.clear();
    rows.heightsAsked.clear();
    table.reloadRowsAtIndexPaths({ { 0, 1 }, { 1, 0 }, { 7, 7 } });
    EXPECT_EQ((std::vector<NSIndexPath> { { 0, 1 } }), rows.asked);
    EXPECT_EQ((std::vector<NSIndexPath> { { 0, 1 } }), rows.heightsAsked);

    rows.counts = { 1 };
    table.reloadData();
    EXPECT_EQ((std::vector<std::string> { "0.0" }), visibleTexts());
    EXPECT_FLOAT_EQ(44, table.contentSize().height);
    rows.counts = {};
    table.reloadData();
    EXPECT_TRUE(table.indexPathsForVisibleRows().empty());
    EXPECT_EQ(0, table.numberOfSections());
}

TEST_F(TableFixture, ContentSizedRowsTakeTheHeightOfTheirContent)
{
    table.setRowHeight(UITableView::automaticDimension);
    table.setEstimatedRowHeight(30);
    table.reloadData();
    // Rows in view are measured: 75 points for rows 0 and 3 (label at 5, 70 high), 25 for the others.
    EXPECT_EQ((CGRect { 0, 0, 320, 75 }), table.rectForRowAtIndexPath({ 0, 0 }));
    EXPECT_EQ((CGRect { 0, 75, 320, 25 }), table.rectForRowAtIndexPath({ 0, 1 }));
    EXPECT_EQ((CGRect { 0, 125, 320, 75 }), table.rectForRowAtIndexPath({ 0, 3 }));
    EXPECT_EQ((std::vector<std::string> { "0.0", "0.1", "0.2", "0.3" }), visibleTexts());
    // Rows measured while the estimate still showed them (4 to 6) keep their
    // height; rows not yet seen count with the estimate.
    EXPECT_FLOAT_EQ(325 + 93 * 30, table.contentSize().height);
    EXPECT_FLOAT_EQ(30, table.rectForRowAtIndexPath({ 0, 50 }).height);
}

TEST_F(TableFixture, AListReloadedAfterAScrollToItsEndShowsRowsAtOnce)
{
    table.setRowHeight(UITableView::automaticDimension);
    table.setEstimatedRowHeight(30);
    for (const int64_t count : { 100, 40 }) {
        SCOPED_TRACE(count);
        rows.counts = { 100 };
        table.reloadData();
        // To the end by the wheel, as the rows there are measured (taller than the estimate).
        auto& app = UIApplication::sharedApplication();
        for (int turn = 0; turn < 10; ++turn)
            app.sendWheel({ 100, 100 }, { 0, -100 }, nullptr);
        ASSERT_GT(table.contentOffset().y, float(count) * 30 - 200) << "past where the reloaded rows reach at first";
        rows.counts = { count };
        table.reloadData();
        EXPECT_LE(table.contentOffset().y, table.maximumContentOffset().y);
        // Rows fill the view: at least one taller row and one more.
        EXPECT_GE(visibleTexts().size(), 2u);
    }
}

TEST_F(TableFixture, HeaderAndFooterViewsAndInsetsFrameTheRows)
{
    rows.counts = { 2 };
    UIView header({ 0, 0, 10, 30 });
    UIView footer({ 0, 0, 10, 1 });
    table.setTableHeaderView(&header);
    table.setTableFooterView(&footer);
    table.setContentInset({ 0, 0, 50, 0 });
    table.reloadData();
    EXPECT_EQ((CGRect { 0, 0, 320, 30 }), header.frame());
    EXPECT_EQ((CGRect { 0, 30, 320, 44 }), table.rectForRowAtIndexPath({ 0, 0 }));
    EXPECT_EQ((CGRect { 0, 118, 320, 1 }), footer.frame());
    EXPECT_FLOAT_EQ(119, table.contentSize().height);
    EXPECT_EQ(&table.contentView(), footer.superview());
    table.setTableFooterView(nullptr);
    EXPECT_EQ(nullptr, footer.superview());
    EXPECT_FLOAT_EQ(118, table.contentSize().height);
}

// The header and footer are borrowed: one that goes first leaves the table
// laying out and going without it (it was read after it was freed).
TEST_F(TableFixture, AHeaderOrFooterDestroyedFirstIsNoLongerTheTables)
{
    rows.counts = { 2 };
    {
        UIView header({ 0, 0, 10, 30 });
        UIView footer({ 0, 0, 10, 1 });
        table.setTableHeaderView(&header);
        table.setTableFooterView(&footer);
        table.reloadData();
        EXPECT_FLOAT_EQ(119, table.contentSize().height);
    }
    EXPECT_EQ(nullptr, table.tableHeaderView());
    EXPECT_EQ(nullptr, table.tableFooterView());
    table.reloadData();
    EXPECT_EQ((CGRect { 0, 0, 320, 44 }), table.rectForRowAtIndexPath({ 0, 0 }));
    EXPECT_FLOAT_EQ(88, table.contentSize().height);
    UIView newHeader({ 0, 0, 10, 20 });
    table.setTableHeaderView(&newHeader);
    EXPECT_EQ(&table.contentView(), newHeader.superview());
    EXPECT_FLOAT_EQ(108, table.contentSize().height);
}

TEST_F(TableFixture, ATapSelectsTheRowUnderItAndADragSelectsNothing)
{
    table.reloadData();
    table.setContentOffset({ 0, 100 });
    auto& app = UIApplication::sharedApplication();
    // Window y 150 is table y 110, content y 210: row 4 (176..220).
    app.sendTouches(UITouchPhase::Began, { { 1, { 100, 150 }, 0 } }, nullptr);
    app.sendTouches(UITouchPhase::Ended, { { 1, { 102, 151 }, 0 } }, nullptr);
    ASSERT_EQ((std::vector<NSIndexPath> { { 0, 4 } }), rows.selected);
    EXPECT_EQ((NSIndexPath { 0, 4 }), table.indexPathForSelectedRow());
    EXPECT_TRUE(table.cellForRowAtIndexPath({ 0, 4 })->isSelected());

    app.sendTouches(UITouchPhase::Began, { { 1, { 100, 150 }, 0 } }, nullptr);
    app.sendTouches(UITouchPhase::Moved, { { 1, { 100, 100 }, 0 } }, nullptr);
    app.sendTouches(UITouchPhase::Ended, { { 1, { 100, 100 }, 0 } }, nullptr);
    EXPECT_EQ(1u, rows.selected.size());
    EXPECT_FLOAT_EQ(150, table.contentOffset().y);

    table.deselectRowAtIndexPath({ 0, 4 });
    EXPECT_FALSE(table.indexPathForSelectedRow());
    EXPECT_FALSE(table.cellForRowAtIndexPath({ 0, 4 })->isSelected());
}

TEST_F(TableFixture, RowsAreDrawnOnlyInsideTheTable)
{
    table.reloadData();
    table.setContentOffset({ 0, 22 });
    UIWindowBackingStore& store = UIWindowBackingStore::of(window);
    store.update(window, 1);
    const auto alpha
        = [&](int x, int y) { return store.pixels()[size_t(y) * size_t(store.stride()) + size_t(x) * 4 + 3]; };
    const auto green
        = [&](int x, int y) { return store.pixels()[size_t(y) * size_t(store.stride()) + size_t(x) * 4 + 1]; };
    EXPECT_EQ(255, green(300, 41)) << "row 0, half scrolled away, cut at the table's top";
    EXPECT_EQ(255, green(300, 238)) << "row 5 at the table's bottom edge";
    EXPECT_EQ(0, alpha(300, 39)) << "nothing above the table";
    EXPECT_EQ(0, alpha(300, 241)) << "nothing below the table";
}

// Cards of a fixed 44-point height whatever their row's height: red in the
// rows of `collapsed`, which are 0 high (and hidden by the data source when
// `hides`), green in the others.
class Cards : public UITableViewDataSource, public UITableViewDelegate {
public:
    class Card : public UITableViewCell {
    public:
        Card()
            : UITableViewCell("Card")
        {
            contentView().addSubview(&card);
        }
        UIView card { { 0, 0, 320, 44 } };
    };

    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return 20; }
    UITableViewCell* cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) override
    {
        auto* cell = dynamic_cast<Card*>(table.dequeueReusableCellWithIdentifier("Card"));
        const bool isCollapsed = collapsed.contains(indexPath.row);
        cell->card.setBackgroundColor(isCollapsed ? UIColor { 1, 0, 0 } : UIColor { 0, 1, 0 });
        if (hides)
            cell->setHidden(isCollapsed);
        return cell;
    }
    float heightForRowAtIndexPath(UITableView&, NSIndexPath indexPath) override
    {
        return collapsed.contains(indexPath.row) ? 0 : 44;
    }

    std::set<int64_t> collapsed { 1, 3 };
    bool hides { true };
};

TEST_F(TableFixture, ARowTheDataSourceHidesOrCollapsesShowsNothingOverTheNext)
{
    for (const bool hides : { true, false }) {
        SCOPED_TRACE(hides ? "hidden and 0 high" : "0 high");
        UITableView cards { { 0, 40, 320, 200 } };
        Cards source;
        source.hides = hides;
        cards.registerClass("Card", [] { return std::make_unique<Cards::Card>(); });
        cards.setDataSource(&source);
        cards.setDelegate(&source);
        window.addSubview(&cards);
        cards.reloadData();
        // Scrolled away and back: the cells come round again through the pool.
        cards.setContentOffset({ 0, 300 });
        cards.setContentOffset({ 0, 0 });
        if (hides) {
            for (int64_t row : { 1, 3 }) {
                UITableViewCell* cell = cards.cellForRowAtIndexPath({ 0, row });
                ASSERT_NE(nullptr, cell);
                EXPECT_TRUE(cell->isHidden()) << "row " << row << " stays as its data source left it";
            }
            EXPECT_FALSE(cards.cellForRowAtIndexPath({ 0, 2 })->isHidden());
        }
        UIWindowBackingStore& store = UIWindowBackingStore::of(window);
        store.update(window, 1);
        const auto channel = [&](int y, int offset) {
            return store.pixels()[size_t(y) * size_t(store.stride()) + size_t(160) * 4 + size_t(offset)];
        };
        // Row 0 at 40, rows 1 and 3 (0 high) at 84 and 128, rows 2, 4 and 6 at 84, 128 and 216.
        for (int y : { 60, 90, 120, 150, 225 }) {
            EXPECT_EQ(255, channel(y, 1)) << "green card at " << y;
            EXPECT_EQ(0, channel(y, 0) + channel(y, 2)) << "no red card over it at " << y;
        }
        cards.removeFromSuperview();
    }
}

TEST_F(TableFixture, BadCellsAreLoggedAndStandInAsPlainCells)
{
    test::LogCapture logged;
    registerNib(table, folder.path() / "Missing.json", "TitleCell");
    rows.counts = { 1 };
    EXPECT_NONFATAL_FAILURE(table.reloadData(), "cell->titleL");
    EXPECT_NE(std::string::npos, logged.text().find("the cell \"TitleCell\" does not load"));
    EXPECT_NE(std::string::npos, logged.text().find("gave no cell it dequeued")) << "the data source returned null";
    ASSERT_NE(nullptr, table.cellForRowAtIndexPath({ 0, 0 }));
    EXPECT_EQ("", table.cellForRowAtIndexPath({ 0, 0 })->reuseIdentifier());
}

} // namespace
} // namespace vorel

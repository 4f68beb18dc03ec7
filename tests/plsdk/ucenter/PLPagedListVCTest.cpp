// The configurable list screen through a configuration of its own against the
// loopback platform API: the request's keys with "pagecode", the table placed
// at each layout, the rows-changed hook before the table reloads (a first
// page restarting the rows, a next page adding to them), cells filled by row,
// row taps, and the empty-list view over the table or beside it, shown only
// after a first page without rows.
#include "plsdk/ucenter/PLPagedListVC.h"
#include "plsdk/ucenter/PLStrategyCell.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

constexpr const char* listPath = "Sdkdetail/gonglue";

class ConfiguredList : public PLPagedListVC {
public:
    ConfiguredList()
        : PLPagedListVC({
            .path = listPath,
            .parameters =
                [] {
                    return listParameters({ { "k", "v" }, { "none", std::nullopt } });
                },
            .cell = PLPagedListCell::of<PLStrategyCell>(
                60, [this](PLStrategyCell& cell, size_t row) { cell.setDic(dataSource()[row]); }),
            .empty = PLPagedListEmpty { "Test.empty", "空空如也" },
            .tableFrame =
                [](const CGRect& box) {
                    return CGRect { 0, 10, box.width, box.height - 10 };
                },
            .rowsChanged =
                [this](bool restart) {
                    changes.push_back({ restart, dataSource().size() });
                },
            .select = [this](size_t row) { selected.push_back(row); },
        })
    {
    }
    void viewDidLoad() override
    {
        PLPagedListVC::viewDidLoad();
        startList();
    }

    // Each call of the rows-changed hook: (restart, rows then).
    std::vector<std::pair<bool, size_t>> changes;
    std::vector<size_t> selected;
};

using ListScreen = Counted<ConfiguredList>;

std::string page(int rows, int nowPage, int totalPage)
{
    std::string lists;
    for (int i = 0; i < rows; ++i)
        lists += std::string(i ? "," : "") + R"({"post_title":"第)" + std::to_string(i) + R"(篇"})";
    return R"({"lists":[)" + lists + R"(],"now_page":)" + std::to_string(nowPage) + R"(,"total_page":)"
        + std::to_string(totalPage) + "}";
}

class PLPagedListVCTest : public UcenterTest { };

TEST_F(PLPagedListVCTest, TheConfigurationSendsFillsAndTapsTheRows)
{
    server.replyJson(listPath, page(2, 1, 2));
    auto screen = push(std::make_shared<ListScreen>());
    settle(*screen, 1);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> { { "k", "v" }, { "none", "" }, { "pagecode", "1" } }),
        lastRequest().fields);
    const CGRect box = screen->view()->bounds();
    EXPECT_EQ((CGRect { 0, 10, box.width, box.height - 10 }), screen->tableView().frame());
    EXPECT_FLOAT_EQ(60, screen->tableView().rowHeight());
    EXPECT_EQ(nullptr, screen->refreshHeader()) << "no pulling unless configured";
    auto* second = cellAt<PLStrategyCell>(*screen, 1);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("第1篇", second->nameL()->text());

    tapRow(screen->tableView(), 1);
    runLoop.runUntilIdle();
    EXPECT_EQ((std::vector<size_t> { 1 }), screen->selected);

    server.replyJson(listPath, page(1, 2, 9));
    screen->tableViewDidTriggerFooterRefresh();
    settle(*screen, 2);
    EXPECT_EQ("2", lastRequest().field("pagecode"));
    // A failed page changes no rows: the hook does not run.
    server.reply(listPath, ApiReply::raw("oops", 502));
    screen->tableViewDidTriggerHeaderRefresh();
    settle(*screen, 3);
    EXPECT_EQ((std::vector<std::pair<bool, size_t>> { { true, 2 }, { false, 3 } }), screen->changes);
    EXPECT_EQ(3u, screen->dataSource().size());
}

TEST_F(PLPagedListVCTest, TheEmptyViewFollowsFirstPagesOverTheTableOrBesideIt)
{
    for (const bool onTable : { false, true }) {
        SCOPED_TRACE(onTable ? "over the table" : "beside the table");
        server.replyJson(listPath, page(0, 1, 0));
        auto screen = std::make_shared<ListScreen>();
        screen->listConfig().empty->onTable = onTable;
        push(screen, server.requests().size() + 1);
        settle(*screen, 1);
        UIView* empty = screen->view()->findViewByIdentifier("Test.empty");
        ASSERT_NE(nullptr, empty);
        EXPECT_EQ(onTable ? static_cast<UIView*>(&screen->tableView()) : screen->view(), empty->superview());
        EXPECT_EQ(&screen->tempView(), empty);

        // A first page with rows takes it away; an empty next page does not bring it back.
        server.replyJson(listPath, page(1, 1, 2));
        screen->tableViewDidTriggerHeaderRefresh();
        settle(*screen, 2);
        EXPECT_EQ(nullptr, empty->superview());
        server.replyJson(listPath, page(0, 2, 2));
        screen->tableViewDidTriggerFooterRefresh();
        settle(*screen, 3);
        EXPECT_EQ(nullptr, empty->superview());
        navigation->popToRootViewController(false);
    }
}

} // namespace
} // namespace vorel::test

// The paged list screen through a small list screen on the form client
// against the loopback platform API, in both reply variants: the first page
// on opening, the next pages by scrolling to the end, the pull-down reload,
// how the footer ends, failures and refusals, the number reading, and the
// finishing step's order and the screen's lifetime.
#include "plsdk/core/PLRefreshViewController.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

#include <limits>
#include <memory>

namespace vorel::test {
namespace {

// Every load in this file goes to this one path, so the latest reply registered for it is the one
// the next load is answered with; a test has to set it before it starts the load.
constexpr const char* listPath = "Mynews/listnews";

// A minimal subclass: both triggers are wired to the base's loaders with the reply variant under
// test, and the calls of the finishing step are counted so that a test can wait for a load's end.
class ListScreen : public PLRefreshViewController {
public:
    explicit ListScreen(PagedListReply variant, bool pullDown)
        : m_variant(variant)
        , m_pullDown(pullDown)
    {
    }

    void viewDidLoad() override
    {
        // The base builds the table first; the frame, the header switch and the load below all
        // work on it.
        PLRefreshViewController::viewDidLoad();
        tableView().setFrame({ 0, 64, 320, 200 });
        if (m_pullDown)
            setShowRefreshHeader(true);
        // The first load starts by calling the trigger directly, without a pull, so it also works
        // on a screen that has no header.
        tableViewDidTriggerHeaderRefresh();
    }
    void tableViewDidTriggerHeaderRefresh() override
    {
        // The "x" is there to be overwritten: the server is expected to see "1", so loadFirstPage
        // has to set the page code itself whatever the caller passed.
        loadFirstPage(listPath, *parseJson(R"({"type":"2","pagecode":"x"})"), m_variant);
    }
    void tableViewDidTriggerFooterRefresh() override
    {
        // No page code is passed here; loadNextPage adds it from the current page, so a screen at
        // page 1 sends "2".
        loadNextPage(listPath, *parseJson(R"({"type":"2"})"), m_variant);
    }
    // Reads the live data source, but the table asks for it only when it reloads. After
    // dataSource() is cleared the table goes on reporting its old count until then.
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return int64_t(dataSource().size()); }
    // Reached at the end of a load, failed ones included, which makes it the one place where a
    // test can tell that a load is over.
    void tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload) override
    {
        // Counted before the base runs. The base only posts its work to the run loop, so a raised
        // count means the step was asked for, not that the table and footer are up to date.
        ++finishes;
        PLRefreshViewController::tableViewDidFinishTriggerHeaderReload(isHeader, reload);
    }

    int finishes { 0 };

private:
    PagedListReply m_variant;
    bool m_pullDown;
};

// `lists` rows named r<first>..., and the page fields as given (raw JSON text, or left out when empty).
std::string pageFields(int first, int count, const std::string& nowPage, const std::string& totalPage)
{
    std::string rows;
    // The comma goes before each row but the first: first 11 and count 2 give
    // {"id":"r11"},{"id":"r12"}. A count of 0 leaves an empty array, not a missing key.
    for (int i = 0; i < count; ++i)
        rows += (i ? "," : "") + std::string(R"({"id":"r)") + std::to_string(first + i) + "\"}";
    std::string fields = R"("lists":[)" + rows + "]";
    // Inserted without quoting, so the caller picks the JSON kind: 2 becomes a number, "\"2\"" a
    // string and "[3]" an array.
    if (!nowPage.empty())
        fields += R"(,"now_page":)" + nowPage;
    if (!totalPage.empty())
        fields += R"(,"total_page":)" + totalPage;
    return fields;
}

// Flat puts the page's fields at the top level; Wrapped puts them under "c", beside a status "a"
// of 1 that marks success.
std::string replyOf(PagedListReply variant, const std::string& fields)
{
    return variant == PagedListReply::Flat ? "{" + fields + "}" : R"({"a":1,"b":"ok","c":{)" + fields + "}}";
}

// Each TEST_P below runs once per reply variant, and GetParam() must reach both the screen and the
// reply, or the two would disagree on where the fields are.
class PLRefreshViewControllerTest : public PlatformSdkTest, public testing::WithParamInterface<PagedListReply> {
protected:
    // Asking for the view runs viewDidLoad, which sends the first request at once, so the reply
    // has to be registered before this call. The caller gets the only lasting owner, which the
    // lifetime test relies on.
    std::shared_ptr<ListScreen> open(bool pullDown = false)
    {
        auto screen = std::make_shared<ListScreen>(GetParam(), pullDown);
        screen->view();
        return screen;
    }
    void replyPage(int first, int count, const std::string& nowPage, const std::string& totalPage)
    {
        server.replyJson(listPath, replyOf(GetParam(), pageFields(first, count, nowPage, totalPage)));
    }
    // Runs until the screen's `loads`th load ended and its finishing step ran.
    void settle(ListScreen& screen, int loads)
    {
        // The count is cumulative for the screen: pass 1 after opening, 2 after the next load and
        // so on. A number already reached returns at once without waiting for the new load.
        EXPECT_TRUE(runUntil([&] { return screen.finishes >= loads; }));
        // The finishing step is posted, so without this drain the table's rows and the footer's
        // state would still be those from before the load.
        runLoop.runUntilIdle();
    }
    // Searches the table itself instead of asking the screen, so it shows what is really on
    // display. Null while there is no footer, as after a failed first page.
    static RefreshFooter* footerOf(ListScreen& screen)
    {
        return dynamic_cast<RefreshFooter*>(screen.tableView().findViewByIdentifier("refresh_footer"));
    }
    // Scrolls the table to its end with the wheel, as a user reaches the last rows.
    static void scrollToEnd(ListScreen& screen) { screen.tableView().scrollByWheel({ 0, -1000 }); }
    std::vector<std::string> rowIds(ListScreen& screen)
    {
        // Each row needs a string "id", since GetString() requires one; pageFields writes them
        // that way.
        std::vector<std::string> ids;
        for (const JsonDocument& row : screen.dataSource())
            ids.push_back(row["id"].GetString());
        return ids;
    }
};

TEST_P(PLRefreshViewControllerTest, OpeningLoadsTheFirstPageAndScrollingToTheEndTheNext)
{
    startSdk();
    replyPage(1, 10, "1", "3");
    auto screen = open();
    settle(*screen, 1);
    ApiRequest first = server.requests().at(0);
    EXPECT_EQ("POST", first.method);
    EXPECT_EQ("1", first.field("pagecode"));
    EXPECT_EQ("2", first.field("type"));
    EXPECT_EQ(10u, screen->dataSource().size());
    EXPECT_EQ(1, screen->page());
    EXPECT_EQ(3, screen->totalPage());
    EXPECT_EQ(10, screen->tableView().numberOfRowsInSection(0));
    EXPECT_EQ(nullptr, screen->tableView().findViewByIdentifier("refresh_header")) << "no pull-down on this screen";
    RefreshFooter* footer = footerOf(*screen);
    ASSERT_NE(nullptr, footer);
    EXPECT_EQ(RefreshState::Idle, footer->state());
    EXPECT_EQ(screen->navTitleL(), screen->navigationItem().titleView());

    // The page number comes as text this time and has to be read as 2 all the same.
    replyPage(11, 10, "\"2\"", "3");
    scrollToEnd(*screen);
    // Scrolling alone starts the load: the footer is refreshing before the run loop has turned.
    EXPECT_TRUE(screen->isFooterRefreshing());
    settle(*screen, 2);
    EXPECT_EQ("2", server.requests().at(1).field("pagecode"));
    EXPECT_EQ(20u, screen->dataSource().size());
    EXPECT_EQ("r20", rowIds(*screen).back());
    EXPECT_EQ(2, screen->page());
    EXPECT_EQ(RefreshState::Idle, footer->state());

    // Page 3 of the 3 reported first ends the list. The 99 is a trap: if a next page could raise
    // the total, the footer would go back to Idle and ask for more.
    replyPage(21, 5, "3", "99");
    scrollToEnd(*screen);
    settle(*screen, 3);
    EXPECT_EQ("3", server.requests().at(2).field("pagecode"));
    EXPECT_EQ(3, screen->page());
    EXPECT_EQ(3, screen->totalPage()) << "a next page does not change the number of pages";
    EXPECT_EQ(RefreshState::NoMoreData, footer->state());
    EXPECT_EQ("已全部加载完毕", footer->stateLabel().text());
    scrollToEnd(*screen);
    runLoop.runUntilIdle();
    EXPECT_EQ(3u, server.requests().size()) << "the last page loaded: nothing more is asked";
}

TEST_P(PLRefreshViewControllerTest, HowTheControlsEndAfterEachReply)
{
    // One load and everything that must hold once it has settled. The steps of a case run in order
    // on the same screen until another Open replaces it.
    struct Step {
        enum Kind { Open, Pull, Footer } kind;
        std::string reply; // the page's fields; "fail" for a server error
        std::string pageCodeSent;
        std::vector<std::string> rows;
        int32_t page, totalPage;
        // Not compared when footerShown is false; the value in such rows only fills the field.
        RefreshState footer; // when the footer is shown
        bool footerShown;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The footer ends in NoMoreData once the page is at least the total: 1 of 1, 1 of 0, 0 of 0
    // and 2 of 0 all do, while 1 of 2 stays Idle. Numbers are read leniently: " 2x" gives 2, 1.9
    // gives 1, an array or a missing key gives 0, and 1e12 is held at the largest int32_t.
    const std::vector<Case> cases {
        { "one page of one: no more data at once",
            { { Step::Open, pageFields(1, 2, "1", "1"), "1", { "r1", "r2" }, 1, 1, RefreshState::NoMoreData, true } } },
        { "no pages: no rows and no more data",
            { { Step::Open, pageFields(1, 0, "1", "0"), "1", {}, 1, 0, RefreshState::NoMoreData, true } } },
        { "page fields missing: both 0, no more data",
            { { Step::Open, pageFields(1, 1, "", ""), "1", { "r1" }, 0, 0, RefreshState::NoMoreData, true } } },
        { "page fields of other kinds read as numbers or 0",
            { { Step::Open, pageFields(1, 1, "\" 2x\"", "[3]"), "1", { "r1" }, 2, 0, RefreshState::NoMoreData, true },
                { Step::Open, pageFields(1, 1, "1.9", "1e12"), "1", { "r1" }, 1, std::numeric_limits<int32_t>::max(),
                    RefreshState::Idle, true } } },
        { "\"lists\" that is no array adds no rows",
            { { Step::Open, R"("lists":{"id":"r1"},"now_page":1,"total_page":2)", "1", {}, 1, 2, RefreshState::Idle,
                true } } },
        { "a reload after the last page that reports more makes the footer load again",
            { { Step::Open, pageFields(1, 1, "1", "1"), "1", { "r1" }, 1, 1, RefreshState::NoMoreData, true },
                { Step::Pull, pageFields(5, 2, "1", "2"), "1", { "r5", "r6" }, 1, 2, RefreshState::Idle, true } } },
        { "a failed first page: no footer until a first page arrives",
            { { Step::Open, "fail", "1", {}, 0, 0, RefreshState::Idle, false },
                { Step::Pull, "fail", "1", {}, 0, 0, RefreshState::Idle, false },
                { Step::Pull, pageFields(1, 1, "1", "2"), "1", { "r1" }, 1, 2, RefreshState::Idle, true } } },
        { "a failed next page, then another asks for the page after it",
            { { Step::Open, pageFields(1, 1, "1", "4"), "1", { "r1" }, 1, 4, RefreshState::Idle, true },
                { Step::Footer, "fail", "2", { "r1" }, 2, 4, RefreshState::Idle, true },
                { Step::Footer, pageFields(3, 1, "3", "4"), "3", { "r1", "r3" }, 3, 4, RefreshState::Idle, true } } },
        { "the last page number there can be: the next page asks for it again",
            { { Step::Open, pageFields(1, 1, "2147483647", "\"2147483647\""), "1", { "r1" }, 2147483647, 2147483647,
                  RefreshState::NoMoreData, true },
                { Step::Footer, "fail", "2147483647", { "r1" }, 2147483647, 2147483647, RefreshState::NoMoreData,
                    true } } },
        { "a failed reload keeps the rows",
            { { Step::Open, pageFields(1, 2, "1", "1"), "1", { "r1", "r2" }, 1, 1, RefreshState::NoMoreData, true },
                { Step::Pull, "fail", "1", { "r1", "r2" }, 1, 1, RefreshState::NoMoreData, true } } },
    };
    startSdk();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<ListScreen> screen;
        // The server is shared by all cases and keeps its requests, so counting starts from what
        // it has already received, not from 0.
        size_t sent = server.requests().size();
        const size_t before = sent;
        int loads = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(sent - before + 1));
            if (step.reply == "fail") {
                ApiReply serverError = ApiReply::withJson("{}");
                // Only the status makes this a failure; the body is valid JSON.
                serverError.status = 502;
                server.reply(listPath, serverError);
            } else {
                server.replyJson(listPath, replyOf(GetParam(), step.reply));
            }
            if (step.kind == Step::Open) {
                // A new screen counts its finishing steps from 0, so loads restarts with it. One
                // case opens twice, which is why this belongs to the step and not to the case.
                screen = open(true);
                loads = 0;
            } else if (step.kind == Step::Pull) {
                // Pulled down by a touch far past the header's height, and let go.
                UITableView& table = screen->tableView();
                // The finger goes from y 10 to y 190, a pull of 180 points. The reload starts on
                // release, so the header is already refreshing when the check below runs, before
                // any reply is handled.
                table.touchesBegan({ { 1, { 100, 10 }, 0 } });
                table.touchesMoved({ { 1, { 100, 190 }, 0 } });
                table.touchesEnded({ { 1, { 100, 190 }, 0 } });
                EXPECT_TRUE(screen->isHeaderRefreshing());
            } else {
                // Called directly so that a next page can be asked for even at NoMoreData, as the
                // 2147483647 case does: one more would not fit an int32_t, so the same number is
                // sent again. Elsewhere a failed request still uses up its number: page 1 fails on
                // 2, and the next asks for 3.
                screen->tableViewDidTriggerFooterRefresh();
            }
            ++sent;
            settle(*screen, ++loads);
            // Exactly one request per step. It is an assertion because back() below would
            // otherwise read another step's request.
            ASSERT_EQ(sent, server.requests().size());
            EXPECT_EQ(step.pageCodeSent, server.requests().back().field("pagecode"));
            EXPECT_EQ(step.rows, rowIds(*screen));
            EXPECT_EQ(step.page, screen->page());
            EXPECT_EQ(step.totalPage, screen->totalPage());
            EXPECT_FALSE(screen->isHeaderRefreshing());
            RefreshFooter* footer = footerOf(*screen);
            EXPECT_EQ(step.footerShown, footer != nullptr);
            EXPECT_EQ(step.footerShown, screen->showRefreshFooter());
            if (footer) {
                EXPECT_EQ(step.footer, footer->state());
                EXPECT_FALSE(screen->isFooterRefreshing());
            }
            // Compares the table's own count, not the data source's, so it fails if the finishing
            // step left out the reload.
            EXPECT_EQ(size_t(screen->tableView().numberOfRowsInSection(0)), step.rows.size());
        }
    }
}

TEST_P(PLRefreshViewControllerTest, AWrappedRefusalIsToastedAndTheRowsStay)
{
    startSdk();
    replyPage(1, 2, "1", "1");
    auto screen = open(true);
    settle(*screen, 1);
    // Values unlike those of the first page, so that anything taken over from a refused reply
    // shows up in the rows or the page numbers.
    const std::string fields = R"("lists":[{"id":"x"}],"now_page":5,"total_page":9)";
    // The same status and message in a flat reply are just two more keys.
    server.replyJson(listPath,
        GetParam() == PagedListReply::Wrapped ? R"({"a":0,"b":"签名错误","c":{)" + fields + "}}"
                                              : R"({"a":0,"b":"签名错误",)" + fields + "}");
    screen->autoTriggerHeaderRefresh();
    settle(*screen, 2);
    UIView* toast = screen->view()->findViewByIdentifier("TSQMessage");
    EXPECT_FALSE(screen->isHeaderRefreshing());
    // In the flat variant "a":0 does not refuse anything: the page is taken as 5 with row x, and
    // no toast appears.
    if (GetParam() == PagedListReply::Flat) {
        EXPECT_EQ((std::vector<std::string> { "x" }), rowIds(*screen));
        EXPECT_EQ(5, screen->page());
        EXPECT_EQ(nullptr, toast);
        return;
    }
    EXPECT_EQ((std::vector<std::string> { "r1", "r2" }), rowIds(*screen));
    EXPECT_EQ(1, screen->page());
    EXPECT_EQ(1, screen->totalPage());
    ASSERT_NE(nullptr, toast);
    auto* label = dynamic_cast<UILabel*>(toast->subviews().at(0));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("签名错误", label->text());
    // A refused next page is a failed one: no rows, no toast, the page stays advanced.
    toast->removeFromSuperview();
    // The status is the text "0" here, which refuses just like the number. The total stays unread
    // as well, since the whole content of "c" is dropped.
    server.replyJson(listPath, R"({"a":"0","b":"忙","c":{"lists":[{"id":"y"}],"now_page":2,"total_page":9}})");
    screen->tableViewDidTriggerFooterRefresh();
    settle(*screen, 3);
    EXPECT_EQ(2u, screen->dataSource().size());
    EXPECT_EQ(2, screen->page());
    // The first toast was removed above, so one found here could only come from the refused next
    // page.
    EXPECT_EQ(nullptr, screen->view()->findViewByIdentifier("TSQMessage"));
}

TEST_P(PLRefreshViewControllerTest, FinishingRunsAfterTheCallersWorkAndKeepsTheScreenAlive)
{
    startSdk();
    replyPage(1, 3, "1", "2");
    auto screen = open();
    settle(*screen, 1);
    // Rows and page are changed by hand so that the step has something to do: no rows to show, and
    // page 2 of 2, which would end the footer. Both must still look untouched right after the
    // call.
    screen->dataSource().clear();
    screen->setPage(2);
    screen->tableViewDidFinishTriggerHeaderReload(false, true);
    // Nothing yet: the caller's work goes on first.
    EXPECT_EQ(3, screen->tableView().numberOfRowsInSection(0));
    EXPECT_EQ(RefreshState::Idle, footerOf(*screen)->state());
    std::weak_ptr<ListScreen> watch = screen;
    // Drops the test's own reference; from here only the posted step keeps the screen alive.
    screen.reset();
    EXPECT_FALSE(watch.expired()) << "the posted step holds the screen";
    runLoop.runUntilIdle();
    EXPECT_TRUE(watch.expired()) << "and lets it go once it ran";

    // A reply that comes after the screen went does nothing.
    replyPage(1, 3, "1", "2");
    auto closed = open();
    std::weak_ptr<ListScreen> closedWatch = closed;
    // The request is still under way, yet the screen goes at once: a pending load must not own its
    // screen, unlike the posted finishing step above.
    closed.reset();
    EXPECT_TRUE(closedWatch.expired());
    // A later screen's load, and the closed one's request answered too (the
    // two travel on their own connections, in either order).
    auto later = open();
    settle(*later, 1);
    // Waits for the closed screen's reply as well; otherwise the test could end before the case it
    // is about had happened.
    ASSERT_TRUE(runUntilAnswered(runLoop));
    // One request each from the first, the closed and the later screen.
    EXPECT_EQ(3u, server.requests().size());
    EXPECT_EQ(3u, later->dataSource().size());
}

TEST_P(PLRefreshViewControllerTest, TheBaseShowsNoRowsAndItsSwitchesChangeOnlyOnChange)
{
    startSdk();
    PLRefreshViewController base;
    base.view();
    EXPECT_EQ(0, base.page());
    EXPECT_FALSE(base.showRefreshHeader());
    EXPECT_EQ(&base.tableView(), base.view()->subviews().back());
    EXPECT_EQ(&base.defaultFooterView(), base.tableView().tableFooterView());
    base.tableView().setFrame({ 0, 0, 320, 200 });
    base.tableView().reloadData();
    EXPECT_EQ(0, base.tableView().numberOfRowsInSection(0));
    // Asked for directly, because a table with no rows would not request a cell.
    EXPECT_EQ("UITableViewCell", base.cellForRowAtIndexPath(base.tableView(), { 0, 0 })->reuseIdentifier());

    base.setShowRefreshHeader(true);
    RefreshHeader* header = base.refreshHeader();
    ASSERT_NE(nullptr, header);
    EXPECT_EQ("refresh_header", header->identifier());
    EXPECT_TRUE(header->stateLabel().isHidden());
    base.setShowRefreshHeader(true);
    EXPECT_EQ(header, base.refreshHeader()) << "the same value builds nothing new";
    base.setShowRefreshFooter(true);
    RefreshFooter* footer = base.refreshFooter();
    ASSERT_NE(nullptr, footer);
    EXPECT_EQ("已全部加载完毕", footer->titleForState(RefreshState::NoMoreData));
    footer->beginRefreshing();
    EXPECT_TRUE(base.isFooterRefreshing());
    // Switched off in the middle of a refresh: the footer goes and the refreshing flag with it.
    // The footer pointer is not used after this.
    base.setShowRefreshFooter(false);
    EXPECT_FALSE(base.isFooterRefreshing());
    EXPECT_EQ(nullptr, base.refreshFooter());
    base.setShowRefreshHeader(false);
    EXPECT_EQ(nullptr, base.tableView().findViewByIdentifier("refresh_header"));
    EXPECT_FALSE(base.isHeaderRefreshing());
}

// The last argument names the runs Flat and Wrapped instead of 0 and 1; GoogleTest allows only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Replies, PLRefreshViewControllerTest,
    testing::Values(PagedListReply::Flat, PagedListReply::Wrapped),
    [](const testing::TestParamInfo<PagedListReply>& info) {
        return info.param == PagedListReply::Flat ? "Flat" : "Wrapped";
    });

} // namespace
} // namespace vorel::test

// The message centre against the loopback platform API: the list's keys and
// reply fields, the unread dots, an unread message opening its page and
// being marked read (its dot gone, the opener told once), a read one only
// opening its page, failed marks changing nothing, the last page by
// "allnum", a refused first page, and the next page.
#include "plsdk/ucenter/PLUserMsgVC.h"
#include "plsdk/ucenter/PLUserMsgCell.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

using MsgScreen = Counted<PLUserMsgVC>;

// Status "0" is unread and "1" is read; the third message has no status and counts as unread. Its
// id is a string where the others are numbers. With nowpage 1 and allnum 2 there is one more page
// to load.
constexpr const char* firstPage = R"({"a":1,"b":"","c":[
    {"id":31,"status":"0","title":"活动通知","content":"新服开启","addtime":"12-01","url":"http://127.0.0.1:9/m31"},
    {"id":32,"status":"1","title":"系统消息","content":"已读的","addtime":"12-02","url":"http://127.0.0.1:9/m32"},
    {"id":"33","title":"无状态","url":"http://127.0.0.1:9/m33"}],"nowpage":1,"allnum":2})";

class PLUserMsgVCTest : public UcenterTest {
protected:
    // The block keeps the bare pointer, so the caller's counter must outlive the screen; the tests
    // declare it before the screen for that reason. The block is set before the push, so no call
    // can be missed.
    std::shared_ptr<MsgScreen> open(int* refreshes)
    {
        auto screen = std::make_shared<MsgScreen>();
        screen->setRefreshBlock([refreshes] { ++*refreshes; });
        push(screen);
        settle(*screen, 1);
        return screen;
    }
    // A missing cell is recorded as a failure and then reads as no dot, so the test goes on
    // without using a null pointer.
    static bool dotShown(MsgScreen& screen, int64_t row)
    {
        auto* cell = cellAt<PLUserMsgCell>(screen, row);
        EXPECT_NE(nullptr, cell);
        return cell && !cell->pointView()->isHidden();
    }
};

TEST_F(PLUserMsgVCTest, AnUnreadMessageOpensItsPageAndLosesItsDotOnceTheServerAgrees)
{
    server.replyJson("Mynews/listnews", firstPage);
    int refreshes = 0;
    auto screen = open(&refreshes);
    const ApiRequest list = lastRequest();
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> {
                  { "channel", "c3" }, { "pagecode", "1" }, { "username", "player8" } }),
        list.fields);
    EXPECT_EQ("消息中心", screen->navTitleL()->text());
    EXPECT_FLOAT_EQ(82, screen->tableView().rowHeight());
    ASSERT_EQ(3u, screen->messages().size());
    EXPECT_EQ((std::vector<bool> { true, false, true }),
        (std::vector<bool> { dotShown(*screen, 0), dotShown(*screen, 1), dotShown(*screen, 2) }));
    auto* first = cellAt<PLUserMsgCell>(*screen, 0);
    EXPECT_EQ("活动通知", first->nameL()->text());
    EXPECT_EQ("12-01", first->timeL()->text());
    EXPECT_EQ("新服开启", first->showL()->text());
    EXPECT_NE(nullptr, first->iconView()->image()) << "the nib's icon";

    // A read message: its page, nothing sent.
    const size_t before = server.requests().size();
    // The page opens from the row's own url. The request count must stay the same, since a message
    // already read needs no mark.
    tapRow(screen->tableView(), 1);
    runLoop.runUntilIdle();
    ASSERT_EQ(1u, pages().size());
    EXPECT_EQ("系统消息", pages()[0].name);
    EXPECT_EQ("http://127.0.0.1:9/m32", pages()[0].url);
    EXPECT_EQ(before, server.requests().size());

    // Refused, then failed: the dot stays and the opener hears nothing.
    for (ApiReply reply : { ApiReply::withJson(R"({"a":0,"b":"no"})"), ApiReply::raw("oops", 502) }) {
        server.reply("Mynews/news", reply);
        const size_t sent = server.requests().size();
        // The row is still unread after each failed mark, so tapping it again sends a new one,
        // which is why both rounds expect exactly one more request.
        tapRow(screen->tableView(), 0);
        ASSERT_TRUE(runUntilAnswered(runLoop));
        EXPECT_EQ(sent + 1, server.requests().size());
        layOut();
        EXPECT_TRUE(dotShown(*screen, 0));
        EXPECT_EQ(0, refreshes);
        EXPECT_EQ("", toastOver(*screen->view())) << "a failed mark shows nothing";
    }
    // The "a" comes as a string here and as a number in the refusal above; the string "1" has to
    // count as agreement too.
    server.replyJson("Mynews/news", R"({"a":"1"})");
    tapRow(screen->tableView(), 0);
    EXPECT_TRUE(runUntil([&] { return refreshes > 0; }));
    // The wait above ends at the first call to the opener. Running the loop until idle gives a
    // second call the chance to happen, so the count of exactly 1 means something.
    runLoop.runUntilIdle();
    layOut();
    const ApiRequest mark = lastRequest();
    EXPECT_EQ("Mynews/news", mark.path);
    EXPECT_EQ(
        (std::vector<std::pair<std::string, std::string>> { { "id", "31" }, { "username", "player8" } }), mark.fields);
    EXPECT_EQ(1, refreshes);
    EXPECT_FALSE(dotShown(*screen, 0));
    EXPECT_TRUE(dotShown(*screen, 2)) << "only that row";
    // One page from the read message, two from the failed marks and one from the good mark: a tap
    // opens the page whatever becomes of the mark.
    EXPECT_EQ(4u, pages().size());
    EXPECT_EQ("活动通知", pages().back().name);
}

TEST_F(PLUserMsgVCTest, PagesEndByAllnumAndARefusedFirstPageKeepsTheRows)
{
    struct Case {
        const char* what;
        const char* reply;
        size_t rows;
        RefreshState footer;
    };
    // The footer ends when nowpage reaches allnum: 1 of 1 is the last page, 1 of 3 is not. The
    // first case sends nowpage as a string, so the two must be compared as numbers. In the last
    // case the paging fields count even though "c" gives no rows.
    const std::vector<Case> cases {
        { "\"allnum\" equal to \"nowpage\": the last page at once",
            R"({"a":1,"c":[{"id":1,"status":"1"}],"nowpage":"1","allnum":1})", 1, RefreshState::NoMoreData },
        { "more pages", R"({"a":1,"c":[{"id":1},{"id":2}],"nowpage":1,"allnum":3})", 2, RefreshState::Idle },
        { "\"c\" that is no array adds no rows", R"({"a":1,"c":{"id":1},"nowpage":1,"allnum":1})", 0,
            RefreshState::NoMoreData },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.replyJson("Mynews/listnews", c.reply);
        int refreshes = 0;
        auto screen = open(&refreshes);
        EXPECT_EQ(c.rows, screen->messages().size());
        auto* footer = screen->refreshFooter();
        ASSERT_NE(nullptr, footer);
        EXPECT_EQ(c.footer, footer->state());
        // Takes the screen off again so that each case starts from the root.
        navigation->popToRootViewController(false);
    }

    server.replyJson("Mynews/listnews", firstPage);
    int refreshes = 0;
    auto screen = open(&refreshes);
    // The refusal brings a row and an allnum of 1, so taking anything from it would show below as
    // a changed row count or as a totalPage other than 2.
    server.replyJson("Mynews/listnews", R"({"a":0,"b":"请重新登录","c":[{"id":9}],"nowpage":1,"allnum":1})");
    const size_t before = server.requests().size();
    screen->tableViewDidTriggerHeaderRefresh();
    EXPECT_TRUE(runUntil([&] { return toastOver(*screen->view()) == "请重新登录"; }));
    EXPECT_EQ(before + 1, server.requests().size());
    EXPECT_EQ(3u, screen->messages().size());
    EXPECT_EQ(2, screen->totalPage());

    // The next page: "pagecode" 2, rows appended whatever the status.
    server.replyJson("Mynews/listnews", R"({"a":0,"c":[{"id":40,"title":"第二页"}],"nowpage":2,"allnum":9})");
    screen->tableViewDidTriggerFooterRefresh();
    settle(*screen, 2);
    EXPECT_EQ("2", lastRequest().field("pagecode"));
    // Three rows kept from the first page plus the one appended, although this reply has "a" 0,
    // which on a first page is a refusal.
    ASSERT_EQ(4u, screen->messages().size());
    EXPECT_EQ("第二页", screen->messages().back().title);
    EXPECT_EQ(2, screen->page());
    EXPECT_EQ(2, screen->totalPage()) << "the next page keeps the number of pages";
    // Page 2 of the 2 announced by the first page is the last one. Had the 9 of this reply been
    // taken over, the footer would still offer more.
    EXPECT_EQ(RefreshState::NoMoreData, screen->refreshFooter()->state());
}

} // namespace
} // namespace vorel::test

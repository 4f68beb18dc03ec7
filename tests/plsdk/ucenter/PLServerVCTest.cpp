// The server list against the loopback platform API: its keys, the
// explanation above the list when servers open on their own (none
// otherwise), open and closed servers, the footer in its last-page state at
// once for a single page, the next page, and a failed next page asking for
// the page after it next time; how a status of any type reads.
#include "plsdk/ucenter/PLServerVC.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLServerCell.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

using ServerScreen = Counted<PLServerVC>;

// Drives a server-list screen through its paged load and reads the outcome back from the table,
// its header view and its footer. A test queues a reply, lets open() push the screen and wait for
// the first load, then triggers any further page by hand. The number given to settle() counts the
// loads finished on that one screen since it was made, failed ones included, so it goes up by one
// per load.
class PLServerVCTest : public UcenterTest {
protected:
    std::shared_ptr<ServerScreen> open(const char* reply)
    {
        // The reply has to be queued before the push, because showing the screen is what sends the
        // first request.
        server.replyJson("Server/lists2", reply);
        // The request count is taken relative to what the server has already seen, so a second
        // open() in the same test waits for its own request and not for the first screen's.
        auto screen = push(std::make_shared<ServerScreen>(), server.requests().size() + 1);
        settle(*screen, 1);
        return screen;
    }
    static PLServerCell* cell(PLServerVC& screen, int64_t row)
    {
        // Null stands both for a row without a cell and for a cell of another class.
        return dynamic_cast<PLServerCell*>(screen.tableView()->cellForRowAtIndexPath({ 0, row }));
    }
};

TEST_F(PLServerVCTest, ServersOpeningOnTheirOwnAreExplainedAboveTheList)
{
    auto automatic = open(R"({"auto":true,"lists":[
        {"servername":"双线1区","day":"12-01","hour":"10:00","status":true},
        {"servername":"双线2区","day":"12-08","hour":"10:00","status":"0"}],"now_page":1,"total_page":1})");
    const ApiRequest list = lastRequest();
    EXPECT_EQ("Server/lists2", list.path);
    // The whole field list is compared, so an extra or missing key fails here as well as a wrong
    // value.
    EXPECT_EQ(
        (std::vector<std::pair<std::string, std::string>> { { "gid", "g42" }, { "pagecode", "1" } }), list.fields);
    UIView* head = automatic->tableView()->tableHeaderView();
    ASSERT_NE(nullptr, head);
    EXPECT_EQ((CGRect { 0, 0, 375, 80 }), head->frame());
    ASSERT_EQ(2u, head->subviews().size());
    EXPECT_EQ("开服说明：动态开服", dynamic_cast<UILabel*>(head->subviews()[0])->text());
    EXPECT_EQ("动态开服即上一区服玩家人数达到要求后自动开启下一区服，请以游戏内具体区服为准",
        dynamic_cast<UILabel*>(head->subviews()[1])->text());
    EXPECT_EQ(nullptr, automatic->tableView()->findViewByIdentifier(PLRefreshViewController::headerIdentifier))
        << "no pulling";
    EXPECT_EQ(RefreshState::NoMoreData, automatic->refreshFooter()->state()) << "one page: the last";
    EXPECT_EQ(PLRefreshViewController::footerIdentifier, automatic->refreshFooter()->identifier());
    EXPECT_FLOAT_EQ(44, automatic->tableView()->rowHeight());

    PLServerCell* running = cell(*automatic, 0);
    PLServerCell* closed = cell(*automatic, 1);
    ASSERT_TRUE(running && closed);
    EXPECT_EQ("双线1区", running->serverL()->text());
    EXPECT_EQ("12-01 10:00", running->timeL()->text());
    EXPECT_EQ("已开服", running->statusL()->text());
    EXPECT_EQ("未开服", closed->statusL()->text());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#6137E7"), closed->statusL()->backgroundColor());
    EXPECT_NE(running->statusL()->backgroundColor(), closed->statusL()->backgroundColor());
    // The point is drawn in the list's purple.
    ASSERT_NE(nullptr, running->pointIcon()->image());
    const auto& pixels = running->pointIcon()->image()->pixels();
    // Byte offset of the centre pixel, at four bytes a pixel: row height/2 times the width, plus
    // column width/2. A 10 by 10 image would give (5 * 10 + 5) * 4 = 220.
    const size_t middle
        = (size_t(running->pointIcon()->image()->height() / 2) * size_t(running->pointIcon()->image()->width())
              + size_t(running->pointIcon()->image()->width() / 2))
        * 4;
    EXPECT_EQ((std::vector<int> { 0x61, 0x37, 0xE7, 255 }),
        (std::vector<int> { pixels[middle], pixels[middle + 1], pixels[middle + 2], pixels[middle + 3] }));

    auto manual = open(R"({"auto":false,"lists":[{"servername":"3区"}],"now_page":1,"total_page":1})");
    EXPECT_EQ(nullptr, manual->tableView()->tableHeaderView());
}

TEST_F(PLServerVCTest, AStatusReadsAsABooleanWhateverItsType)
{
    std::string rows;
    // Each status is pasted in as raw JSON, so an entry that is a text must bring its own quotes.
    // The comma goes before every row but the first.
    for (const auto& c : statusReadings)
        rows += std::string(rows.empty() ? "" : ",") + R"({"servername":"区","status":)" + c.status + "}";
    auto screen = open((R"({"auto":false,"lists":[)" + rows + R"(],"now_page":1,"total_page":1})").c_str());
    ASSERT_EQ(std::size(statusReadings), screen->dataSource().size());
    for (size_t row = 0; row < std::size(statusReadings); ++row) {
        SCOPED_TRACE(statusReadings[row].status);
        // Scrolls the row to the top of the table and lays out before the lookup, so that its cell
        // exists even when the list is taller than the screen. With rows of 44, row 3 scrolls to
        // 132.
        screen->tableView()->setContentOffset({ 0, float(row) * screen->tableView()->rowHeight() });
        screen->tableView()->layoutIfNeeded();
        PLServerCell* shown = cell(*screen, int64_t(row));
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(statusReadings[row].isTrue ? "已开服" : "未开服", shown->statusL()->text());
    }
}

TEST_F(PLServerVCTest, TheFooterFetchesTheNextPageUntilTheLast)
{
    auto screen = open(R"({"lists":[{"servername":"1区"}],"now_page":1,"total_page":3})");
    EXPECT_EQ(RefreshState::Idle, screen->refreshFooter()->state());

    // Page 2 fails with a body that is no JSON. The page number has moved on by then, so the rows
    // stay at one and the next trigger asks for page 3.
    server.reply("Server/lists2", ApiReply::raw("oops", 502));
    screen->tableViewDidTriggerFooterRefresh();
    settle(*screen, 2);
    EXPECT_EQ("2", lastRequest().field("pagecode"));
    EXPECT_EQ(1u, screen->dataSource().size());

    // "auto" and "total_page" differ from the first page's on purpose: were 9 taken over, page 3
    // would not be the last and the footer would not end in NoMoreData.
    server.replyJson("Server/lists2", R"({"auto":true,"lists":[{"servername":"3区"}],"now_page":3,"total_page":9})");
    screen->tableViewDidTriggerFooterRefresh();
    settle(*screen, 3);
    EXPECT_EQ("3", lastRequest().field("pagecode")) << "the page after the failed one";
    // One row from page 1 and one from page 3: later pages are appended.
    ASSERT_EQ(2u, screen->dataSource().size());
    EXPECT_EQ(3, screen->totalPage()) << "only the first page sets the number of pages";
    EXPECT_EQ(RefreshState::NoMoreData, screen->refreshFooter()->state());
    EXPECT_EQ(nullptr, screen->tableView()->tableHeaderView()) << "only the first page decides the explanation";
    EXPECT_EQ("3区", cell(*screen, 1)->serverL()->text());
}

} // namespace
} // namespace vorel::test

// The activity list against the loopback platform API: its keys, the empty
// state's picture and line after an empty first page and its removal after a
// first page with rows, the rows' tags, titles and dates (a tag colour that
// is no hex colour gives a clear tag), a row opening its activity page, and
// the next page.
#include "plsdk/ucenter/PLActivityVC.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLActivityCell.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

using ActivityScreen = Counted<PLActivityVC>;

constexpr const char* rows = R"({"lists":[
    {"flag":"热门","flag_color":"#FF0000","post_title":"双旦狂欢","post_date":"2026-12-01","pic1":"",
     "openurl":"http://127.0.0.1:9/a1"},
    {"flag":"新","flag_color":"not a colour","post_title":"登录有礼","post_date":"2026-12-02",
     "openurl":"http://127.0.0.1:9/a2"}],"now_page":1,"total_page":2})";

class PLActivityVCTest : public UcenterTest {
protected:
    static UIView* emptyState(PLActivityVC& screen)
    {
        return screen.view()->findViewByIdentifier("PLActivityVC.empty");
    }
};

TEST_F(PLActivityVCTest, AnEmptyFirstPageShowsThePictureUntilAFirstPageWithRows)
{
    server.replyJson("Sdkdetail/gameActivity", R"({"lists":[],"now_page":1,"total_page":0})");
    auto screen = push(std::make_shared<ActivityScreen>());
    settle(*screen, 1);
    const ApiRequest list = lastRequest();
    EXPECT_EQ("Sdkdetail/gameActivity", list.path);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> { { "appid", "a7" }, { "cpsId", "c3" },
                  { "gid", "g42" }, { "pagecode", "1" }, { "type", "ios" }, { "username", "player8" } }),
        list.fields);
    ASSERT_NE(nullptr, screen->refreshHeader()) << "the list reloads by pulling";
    EXPECT_EQ(RefreshState::NoMoreData, screen->refreshFooter()->state());
    EXPECT_EQ(screen->view()->bounds(), screen->tableView().frame());

    UIView* empty = emptyState(*screen);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ((CGSize { 200, 120 }), empty->frame().size());
    EXPECT_EQ(screen->tableView().center(), empty->center());
    ASSERT_EQ(2u, empty->subviews().size());
    auto* picture = dynamic_cast<UIImageView*>(empty->subviews()[0]);
    auto* line = dynamic_cast<UILabel*>(empty->subviews()[1]);
    ASSERT_TRUE(picture && line);
    EXPECT_NE(nullptr, picture->image()) << "the bundle's picture";
    EXPECT_EQ("此游戏暂无活动，敬请期待哦~", line->text());

    // Pulled again: rows, and the picture goes.
    server.replyJson("Sdkdetail/gameActivity", rows);
    screen->tableViewDidTriggerHeaderRefresh();
    settle(*screen, 2);
    EXPECT_EQ(nullptr, emptyState(*screen));
    ASSERT_EQ(2u, screen->dataSource().size());
    auto* first = cellAt<PLActivityCell>(*screen, 0);
    auto* second = cellAt<PLActivityCell>(*screen, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ("热门", first->tagL()->text());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#FF0000"), first->tagL()->backgroundColor());
    EXPECT_EQ("双旦狂欢", first->nameL()->text());
    EXPECT_EQ("发布时间：2026-12-01", first->timeL()->text());
    EXPECT_EQ("新", second->tagL()->text());
    EXPECT_EQ((UIColor { 0, 0, 0, 0 }), second->tagL()->backgroundColor());
    EXPECT_GT(screen->tableView().rectForRowAtIndexPath({ 0, 0 }).height, 200) << "rows sized by their content";

    // A failed pull keeps the rows and shows no picture.
    server.reply("Sdkdetail/gameActivity", ApiReply::raw("oops", 502));
    screen->tableViewDidTriggerHeaderRefresh();
    settle(*screen, 3);
    EXPECT_EQ(2u, screen->dataSource().size());
    EXPECT_EQ(nullptr, emptyState(*screen));
}

TEST_F(PLActivityVCTest, ARowOpensItsPageAndTheNextPageAddsRows)
{
    server.replyJson("Sdkdetail/gameActivity", rows);
    auto screen = push(std::make_shared<ActivityScreen>());
    settle(*screen, 1);
    EXPECT_EQ(RefreshState::Idle, screen->refreshFooter()->state());
    tapRow(screen->tableView(), 1);
    runLoop.runUntilIdle();
    ASSERT_EQ(1u, pages().size());
    EXPECT_EQ("", pages()[0].name);
    EXPECT_EQ("http://127.0.0.1:9/a2", pages()[0].url);
    navigation->popViewController(false);
    EXPECT_EQ(screen.get(), navigation->topViewController());

    server.replyJson("Sdkdetail/gameActivity",
        R"({"lists":[{"post_title":"第二页","openurl":"http://127.0.0.1:9/a3"}],"now_page":2,"total_page":2})");
    screen->tableViewDidTriggerFooterRefresh();
    settle(*screen, 2);
    EXPECT_EQ("2", lastRequest().field("pagecode"));
    ASSERT_EQ(3u, screen->dataSource().size());
    EXPECT_EQ(RefreshState::NoMoreData, screen->refreshFooter()->state());
    EXPECT_EQ(nullptr, emptyState(*screen));
}

} // namespace
} // namespace vorel::test
